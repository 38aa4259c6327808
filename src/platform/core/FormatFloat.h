#pragma once

#include <QString>

namespace tarvik {

// A number written with a format of the forms: "0" a digit, "#" a digit when needed,
// the first "." the decimal point, "," anywhere in the whole part turns on grouping
// by thousands, text in quotes and any other character written as it stands. Up to
// three sections separated by ";" serve positive, negative and zero values. The
// output uses the decimal and thousands separators of the format settings.
QString FormatFloat(const QString& format, double value);

} // namespace tarvik

namespace tarvik {

// The shortest text that reads back as the same number, with every digit: integers
// as integers (1234567890123456, never 1.23456789012346E15), other values in plain
// or exponent form, whichever is shorter; the decimal separator of the format
// settings.
QString ShortestNumberText(double value);

} // namespace tarvik
