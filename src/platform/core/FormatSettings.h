#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace tarvik {

// Process-wide format settings, read by every date conversion. The short date format
// uses the platform's patterns ("dd/mm/yyyy", "d/m/yy", "mm/dd/yyyy", ...): letters
// in any case, "/" standing for the date separator, quoted text kept as it stands.
struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QChar DateSeparator = u'/';
    // The time of day in the same patterns ("hh:nn", "h:nn:ss am/pm").
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QChar TimeSeparator = u':';
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QString CurrencyString = QStringLiteral("$");
    int CurrencyDecimals = 2;
    // Cleared once the session has set the server's format, so nothing later puts the
    // desktop's regional settings back.
    bool UpdateFormatSettings = true;
    // A two-digit year lands within this many years before today.
    int TwoDigitYearCenturyWindow = 50;
};

// The settings of the process; tests may change them and put them back.
TFormatSettings& FormatSettings();

// Writes a date or date-time with a pattern: d dd ddd dddd ddddd (short date), m mm mmm
// mmmm (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, am/pm, a/p.
QString FormatDateTime(const QString& pattern, const QDateTime& value);
QString FormatDateTime(const QString& pattern, const QDate& value);
// The same for wall-clock fields as they stand: no time zone is consulted, which a
// local date-time costs per value. Empty when either is invalid.
QString FormatDateTime(const QString& pattern, const QDate& date, const QTime& time);

// A date in the short date format.
QString DateToStr(const QDate& date);

// Reads a date written in the order of the short date format (day, month, year, with
// the date separator between the numbers). Two numbers take the current year.
std::optional<QDate> TryStrToDate(const QString& text);

// As TryStrToDate; throws EConvertError "'<text>' no es una fecha válida" when the
// text is not a date.
QDate StrToDate(const QString& text);

} // namespace tarvik
