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
