#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace tarvik {

// Reads a date written with a date format ("dd/mm/yyyy", "yyyy-mmm-dd", "yyyymmdd",
// ...): d, dd, m, mm, yy, yyyy as numbers, mmm as a month name (Spanish or English,
// three letters or more), letters in any case, any other character standing for
// itself. Numbers without a separator after them have exactly their pattern's width.
std::optional<QDate> LeerFecha(const QString& text, const QString& format);

// A date in the process's short date format, month names and formats without
// separators included; the platform's reading of the short date format otherwise.
std::optional<QDate> LeerFechaCorta(const QString& text);

} // namespace tarvik
