/*
 * Parses a date by walking its format and its text side by side. Each run of equal letters in the
 * format picks a reader, which advances a shared position in the text; other characters must match
 * one for one. A failed part ends the parse, and a date results only when day, month and year were
 * all read, the text is used up and the calendar has that day. LeerFechaCorta() tries this with
 * the short date format before falling back to the platform.
 */
#include "FechaFormato.h"

#include "platform/core/FormatSettings.h"

#include <QLocale>

namespace tarvik {

namespace {
// Reads up to maxDigits digits (exactly that many when exact); -1 when none.
int readNumber(const QString& text, qsizetype& pos, int maxDigits, bool exact) {
    int value = 0;
    int count = 0;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII test.
    while (pos < text.size() && count < maxDigits && text[pos].isDigit() &&
           text[pos].unicode() < 128) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++count;
    }
    if (count == 0 || (exact && count != maxDigits)) {
        return -1;
    }
    return value;
}

int readMonthName(const QString& text, qsizetype& pos) {
    qsizetype end = pos;
    while (end < text.size() && text[end].isLetter()) {
        ++end;
    }
    const QString word = text.mid(pos, end - pos).toLower();
    if (word.size() < 3) {
        return -1;
    }
    for (const QLocale& locale : {QLocale(QLocale::Spanish), QLocale::c()}) {
        for (int month = 1; month <= 12; ++month) {
            const QString longName = locale.monthName(month, QLocale::LongFormat).toLower();
            // The word read from the text holds letters only, so the dot some locales put in short
            // names has to go before comparing.
            const QString shortName =
                locale.monthName(month, QLocale::ShortFormat).toLower().remove(u'.');
            // The first three letters of the long name count too, so "sep" is September even where
            // the locale's short name is longer.
            if (word == longName || word == shortName || word == longName.left(3)) {
                pos = end;
                if (pos < text.size() && text[pos] == u'.') {
                    ++pos;
                }
                return month;
            }
        }
    }
    return -1;
}

qsizetype runLength(const QString& format, qsizetype i) {
    qsizetype n = 1;
    while (i + n < format.size() && format[i + n].toLower() == format[i].toLower()) {
        ++n;
    }
    return n;
}
} // namespace

std::optional<QDate> LeerFecha(const QString& text, const QString& format) {
    const QString value = text.trimmed();
    const QString pattern = format.trimmed();
    int day = -1;
    int month = -1;
    int year = -1;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern[i].toLower();
        const qsizetype n = runLength(pattern, i);
        // Without a separator after it, a number has exactly its pattern's width.
        const bool exact = i + n < pattern.size() && pattern[i + n].isLetter();
        if (letter == u'd' && n <= 2) {
            day = readNumber(value, pos, 2, exact);
        } else if (letter == u'm' && n <= 2) {
            month = readNumber(value, pos, 2, exact);
        } else if (letter == u'm') {
            month = readMonthName(value, pos);
        } else if (letter == u'y' && n <= 2) {
            year = readNumber(value, pos, 2, true);
            // A failed read is -1, and without this test it would turn into the year 1999. Two
            // digits split at 50: "49" gives 2049 and "50" gives 1950.
            if (year >= 0) {
                year += year < 50 ? 2000 : 1900;
            }
        } else if (letter == u'y') {
            year = readNumber(value, pos, 4, true);
        } else {
            for (qsizetype k = 0; k < n; ++k) {
                if (pos >= value.size() || value[pos].toLower() != letter) {
                    return std::nullopt;
                }
                ++pos;
            }
        }
        if ((letter == u'd' && day < 0) || (letter == u'm' && month < 0) ||
            (letter == u'y' && year < 0)) {
            return std::nullopt;
        }
        i += n;
    }
    // Text left over after the format is an error, as is a format that lacks one of the three
    // parts.
    if (pos != value.size() || day < 0 || month < 0 || year < 0) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

std::optional<QDate> LeerFechaCorta(const QString& text) {
    const std::optional<QDate> date = LeerFecha(text, FormatSettings().ShortDateFormat);
    return date ? date : TryStrToDate(text);
}

} // namespace tarvik
