#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <optional>

namespace tarvik::qbe {

// Reads a date written with one of the dialog's date formats ("dd/mm/yyyy",
// "yyyy-mmm-dd", "yyyymmdd", ...): d, dd, m, mm, yy, yyyy as numbers, mmm as a month
// name (Spanish or English, three letters or more), letters in any case, any other
// character standing for itself.
std::optional<QDate> readDate(const QString& text, const QString& format);

// The text still holds a piece of a date pattern: the separator followed by Y, M or
// D, or one of these letters followed by the separator ("15/mm/2020").
bool holdsDatePattern(const QString& text, QChar separator);

// The text is a date format's placeholder itself ("dd/mm/yyyy", "yyyymmdd",
// "DD/MM/YYYY"): day, month and year letters and separators, nothing else.
bool isDatePlaceholder(const QString& text);

// The format the dialog reads and writes dates in: the given one, or the process's
// short date format when it is blank, or "dd/MM/yyyy" when that is blank too.
QString formatoFechaDialogo(const QString& formatoFecha);

} // namespace tarvik::qbe
