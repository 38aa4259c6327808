#include "FormatSettings.h"

#include "Clock.h"
#include "Exception.h"

#include <array>
#include <tuple>

namespace tarvik {

namespace {

const std::array<const char16_t*, 12> kMonthShort = {
    u"ene", u"feb", u"mar", u"abr", u"may", u"jun", u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"};
const std::array<const char16_t*, 12> kMonthLong = {
    u"enero", u"febrero", u"marzo",      u"abril",   u"mayo",      u"junio",
    u"julio", u"agosto",  u"septiembre", u"octubre", u"noviembre", u"diciembre"};
// Monday first, as QDate::dayOfWeek counts.
const std::array<const char16_t*, 7> kDayShort = {u"lun", u"mar", u"mié", u"jue",
                                                  u"vie", u"sáb", u"dom"};
const std::array<const char16_t*, 7> kDayLong = {u"lunes",   u"martes", u"miércoles", u"jueves",
                                                 u"viernes", u"sábado", u"domingo"};

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, u'0');
}

// Appends a number of at least `width` digits with no temporary string: a date is
// formatted for every row an export writes.
void appendNumber(QString& out, int value, int width) {
    if (value < 0) {
        out += QString::number(value).rightJustified(width, u'0');
        return;
    }
    char16_t digits[12];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) {
        out += u'0';
    }
    while (n > 0) {
        out += QChar(digits[--n]);
    }
}

int runLength(const QString& pattern, qsizetype at) {
    const QChar letter = pattern.at(at).toLower();
    qsizetype end = at;
    while (end < pattern.size() && pattern.at(end).toLower() == letter) {
        ++end;
    }
    return int(end - at);
}

bool startsWithNoCase(const QString& text, qsizetype at, QStringView what) {
    return QStringView(text).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

enum class DateOrder { DMY, MDY, YMD };

DateOrder dateOrder(const QString& format) {
    for (QChar c : format) {
        const QChar lower = c.toLower();
        if (lower == u'y') {
            return DateOrder::YMD;
        }
        if (lower == u'm') {
            return DateOrder::MDY;
        }
        if (lower == u'd') {
            return DateOrder::DMY;
        }
    }
    return DateOrder::DMY;
}

class DateScanner {
public:
    explicit DateScanner(const QString& text) : m_text(text) {}

    void skipBlanks() {
        while (m_pos < m_text.size() && m_text.at(m_pos) == u' ') {
            ++m_pos;
        }
    }
    // Up to four digits; the count read is kept for the two-digit-year rule.
    std::optional<int> number(int* digits = nullptr) {
        skipBlanks();
        int value = 0;
        int count = 0;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit() &&
               m_text.at(m_pos).unicode() < 128) {
            if (count == 4) {
                return std::nullopt;
            }
            value = value * 10 + (m_text.at(m_pos).unicode() - u'0');
            ++count;
            ++m_pos;
        }
        if (count == 0) {
            return std::nullopt;
        }
        if (digits) {
            *digits = count;
        }
        return value;
    }
    bool separator(QChar sep) {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == sep) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool atEnd() {
        skipBlanks();
        return m_pos >= m_text.size();
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

QString FormatDateTime(const QString& pattern, const QDateTime& value) {
    if (!value.isValid()) {
        return {};
    }
    return FormatDateTime(pattern, value.date(), value.time());
}

QString FormatDateTime(const QString& pattern, const QDate& date, const QTime& time) {
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    const TFormatSettings& settings = FormatSettings();
    QString out;
    // Room for a time after a date without growing again.
    out.reserve(pattern.size() + 16);
    bool afterHour = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'/') {
            out += settings.DateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += settings.TimeSeparator;
            ++i;
            continue;
        }
        if (startsWithNoCase(pattern, i, u"am/pm")) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (startsWithNoCase(pattern, i, u"a/p")) {
            out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        const int n = runLength(pattern, i);
        if (lower == u'd') {
            if (n == 1) {
                appendNumber(out, date.day(), 1);
            } else if (n == 2) {
                appendNumber(out, date.day(), 2);
            } else if (n == 3) {
                out += QString::fromUtf16(kDayShort.at(size_t(date.dayOfWeek() - 1)));
            } else if (n == 4) {
                out += QString::fromUtf16(kDayLong.at(size_t(date.dayOfWeek() - 1)));
            } else {
                out += FormatDateTime(settings.ShortDateFormat, date, time);
            }
        } else if (lower == u'm' && afterHour && n <= 2) {
            appendNumber(out, time.minute(), n == 1 ? 1 : 2);
        } else if (lower == u'm') {
            if (n == 1) {
                appendNumber(out, date.month(), 1);
            } else if (n == 2) {
                appendNumber(out, date.month(), 2);
            } else if (n == 3) {
                out += QString::fromUtf16(kMonthShort.at(size_t(date.month() - 1)));
            } else {
                out += QString::fromUtf16(kMonthLong.at(size_t(date.month() - 1)));
            }
        } else if (lower == u'y') {
            if (n <= 2) {
                out += twoDigits(date.year() % 100);
            } else {
                appendNumber(out, date.year(), 4);
            }
        } else if (lower == u'h') {
            appendNumber(out, time.hour(), n == 1 ? 1 : 2);
        } else if (lower == u'n') {
            appendNumber(out, time.minute(), n == 1 ? 1 : 2);
        } else if (lower == u's') {
            appendNumber(out, time.second(), n == 1 ? 1 : 2);
        } else if (lower == u'z') {
            out += n < 3 ? QString::number(time.msec())
                         : QString::number(time.msec()).rightJustified(3, u'0');
        } else {
            out += pattern.mid(i, n);
        }
        afterHour = lower == u'h' || (afterHour && !c.isLetter());
        i += n;
    }
    return out;
}

QString FormatDateTime(const QString& pattern, const QDate& value) {
    return FormatDateTime(pattern, value, QTime(0, 0));
}

QString DateToStr(const QDate& date) {
    return FormatDateTime(FormatSettings().ShortDateFormat, date);
}

std::optional<QDate> TryStrToDate(const QString& text) {
    const TFormatSettings& settings = FormatSettings();
    DateScanner scan(text);
    int digits[3] = {0, 0, 0};
    const auto n1 = scan.number(&digits[0]);
    if (!n1 || !scan.separator(settings.DateSeparator)) {
        return std::nullopt;
    }
    const auto n2 = scan.number(&digits[1]);
    if (!n2) {
        return std::nullopt;
    }
    const DateOrder order = dateOrder(settings.ShortDateFormat);
    const QDate today = Clock::today();
    int day = 0;
    int month = 0;
    int year = 0;
    int yearDigits = 4;
    if (scan.separator(settings.DateSeparator)) {
        const auto n3 = scan.number(&digits[2]);
        if (!n3) {
            return std::nullopt;
        }
        switch (order) {
        case DateOrder::DMY:
            std::tie(day, month, year, yearDigits) = std::tuple(*n1, *n2, *n3, digits[2]);
            break;
        case DateOrder::MDY:
            std::tie(month, day, year, yearDigits) = std::tuple(*n1, *n2, *n3, digits[2]);
            break;
        case DateOrder::YMD:
            std::tie(year, month, day, yearDigits) = std::tuple(*n1, *n2, *n3, digits[0]);
            break;
        }
        if (yearDigits <= 2) {
            const int centuryBase = today.year() - settings.TwoDigitYearCenturyWindow;
            year += centuryBase / 100 * 100;
            if (settings.TwoDigitYearCenturyWindow > 0 && year < centuryBase) {
                year += 100;
            }
        }
    } else {
        year = today.year();
        if (order == DateOrder::DMY) {
            std::tie(day, month) = std::tuple(*n1, *n2);
        } else {
            std::tie(month, day) = std::tuple(*n1, *n2);
        }
    }
    if (!scan.atEnd() || year < 1 || year > 9999) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

QDate StrToDate(const QString& text) {
    if (auto date = TryStrToDate(text)) {
        return *date;
    }
    throw EConvertError(QStringLiteral("'%1' no es una fecha válida").arg(text));
}

} // namespace tarvik
