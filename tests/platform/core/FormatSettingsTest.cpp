/*
 * Checks how dates are read and written under the global FormatSettings, which the tests change
 * field by field before they call the conversion functions. Parsing runs twice per table row,
 * through TryStrToDate, which answers with an empty optional, and through StrToDate, which throws.
 * The writing tests go the other way and pin down what the format letters, separators and quoted
 * text turn into. The settings are shared state, so a scoped guard is declared ahead of the first
 * change.
 */
#include "platform/core/FormatSettings.h"

#include "platform/core/Exception.h"
#include "support/QtPrinters.h"
#include "support/ScopedServices.h"

#include <gtest/gtest.h>

using namespace tarvik;
using namespace Qt::StringLiterals;

namespace {

struct DateCase {
    const char16_t* format;
    QChar separator;
    const char16_t* text;
    QDate expected; // invalid: not a date
};

} // namespace

TEST(FormatSettings, StrToDateFollowsTheShortDateFormat) {
    test::ScopedFormatSettings keep;
    // A fixed day in 2024 is needed because missing parts come from the current date: "7/8" gives
    // 7 August 2024 only while this clock is in place, and the century of a two-digit year depends
    // on it too.
    test::ScopedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    // Seen from 2024, two-digit years fall between 1974 and 2073: 73 reads as 2073 but 74 as 1974.
    // Four digits are taken literally, so 0024 is the year 24. Blanks around the numbers are
    // accepted, other trailing text is not.
    const DateCase cases[] = {
        {u"dd/mm/yyyy", u'/', u"05/03/2024", QDate(2024, 3, 5)},
        {u"dd/mm/yyyy", u'/', u"5/3/2024", QDate(2024, 3, 5)},
        {u"dd/mm/yyyy", u'/', u" 5 / 3 / 2024 ", QDate(2024, 3, 5)},
        {u"mm/dd/yyyy", u'/', u"03/05/2024", QDate(2024, 3, 5)},
        {u"yyyy/mm/dd", u'/', u"2024/03/05", QDate(2024, 3, 5)},
        {u"DD/MM/YYYY", u'/', u"29/02/2024", QDate(2024, 2, 29)},
        {u"d/m/yy", u'/', u"1/2/24", QDate(2024, 2, 1)},
        {u"d/m/yy", u'/', u"1/2/73", QDate(2073, 2, 1)},
        {u"d/m/yy", u'/', u"1/2/74", QDate(1974, 2, 1)},
        {u"d/m/yy", u'/', u"1/2/75", QDate(1975, 2, 1)},
        {u"d/m/yy", u'/', u"1/2/0024", QDate(24, 2, 1)},
        {u"dd/mm/yyyy", u'/', u"7/8", QDate(2024, 8, 7)},
        {u"mm/dd/yyyy", u'/', u"7/8", QDate(2024, 7, 8)},
        {u"dd-mm-yyyy", u'-', u"05-03-2024", QDate(2024, 3, 5)},
        {u"dd/mm/yyyy", u'/', u"31/02/2024", QDate()},
        {u"dd/mm/yyyy", u'/', u"29/02/2023", QDate()},
        {u"dd/mm/yyyy", u'/', u"05-03-2024", QDate()},
        {u"dd/mm/yyyy", u'/', u"", QDate()},
        {u"dd/mm/yyyy", u'/', u"05/03/2024 x", QDate()},
        {u"dd/mm/yyyy", u'/', u"05/03/", QDate()},
        {u"dd/mm/yyyy", u'/', u"5/3/20245", QDate()},
        {u"dd/mm/yyyy", u'/', u"hoy", QDate()},
        {u"mm/dd/yyyy", u'/', u"13/01/2024", QDate()},
    };
    for (const DateCase& c : cases) {
        FormatSettings().ShortDateFormat = QString::fromUtf16(c.format);
        FormatSettings().DateSeparator = c.separator;
        const QString text = QString::fromUtf16(c.text);
        const auto parsed = TryStrToDate(text);
        if (c.expected.isValid()) {
            // ASSERT rather than EXPECT, since the next line dereferences the optional.
            ASSERT_TRUE(parsed.has_value()) << text.toStdString();
            EXPECT_EQ(*parsed, c.expected) << text.toStdString();
            EXPECT_EQ(StrToDate(text), c.expected);
        } else {
            EXPECT_FALSE(parsed.has_value()) << text.toStdString();
            try {
                StrToDate(text);
                ADD_FAILURE() << "no exception for " << text.toStdString();
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.message(), u"'"_s + text + u"' no es una fecha válida"_s);
            }
        }
    }
}

TEST(FormatSettings, DateToStrWritesTheShortDateFormat) {
    test::ScopedFormatSettings keep;
    const QDate date(2024, 3, 5);
    struct Case {
        const char16_t* format;
        QChar separator;
        const char16_t* expected;
    };
    // A '/' in the format stands for DateSeparator, so "dd/mm/yyyy" with '-' gives 05-03-2024,
    // whereas a '-' in the format is copied even when the separator is '/'. Quotes protect literal
    // text: without them the d of "de" would be read as a day.
    const Case cases[] = {
        {u"dd/mm/yyyy", u'/', u"05/03/2024"},
        {u"d/m/yy", u'/', u"5/3/24"},
        {u"mm/dd/yyyy", u'/', u"03/05/2024"},
        {u"dd/mm/yyyy", u'-', u"05-03-2024"},
        {u"yyyy-mm-dd", u'/', u"2024-03-05"},
        {u"DD/MMM/YYYY", u'/', u"05/mar/2024"},
        {u"dddd d 'de' mmmm", u'/', u"martes 5 de marzo"},
    };
    for (const Case& c : cases) {
        FormatSettings().ShortDateFormat = QString::fromUtf16(c.format);
        FormatSettings().DateSeparator = c.separator;
        EXPECT_EQ(DateToStr(date), QString::fromUtf16(c.expected));
    }
}

TEST(FormatSettings, FormatDateTimeWritesTimesAndMinutesAfterHours) {
    test::ScopedFormatSettings keep;
    const QDateTime moment(QDate(2024, 12, 31), QTime(21, 7, 9, 45));
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy hh:nn:ss.zzz"_s, moment), u"31/12/2024 21:07:09.045");
    // After an hour, mm means minutes: 07 here, not the month 12. The am/pm mark is added without
    // turning 21 into a 12-hour value.
    EXPECT_EQ(FormatDateTime(u"h:mm"_s, moment), u"21:07");
    EXPECT_EQ(FormatDateTime(u"hh:mm am/pm"_s, moment), u"21:07 pm");
    EXPECT_EQ(FormatDateTime(u"ddddd"_s, moment), u"31/12/2024");
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy"_s, QDate()), QString());
    FormatSettings().TimeSeparator = u'.';
    EXPECT_EQ(FormatDateTime(u"hh:nn"_s, moment), u"21.07");
}

TEST(FormatSettings, ConvertedDateFollowsANewFormat) {
    // What the session start does with the client date when the server sends its format.
    test::ScopedFormatSettings keep;
    FormatSettings().ShortDateFormat = u"dd/mm/yyyy"_s;
    const auto date = TryStrToDate(u"15/06/2024"_s);
    ASSERT_TRUE(date.has_value());
    // The parsed QDate holds no trace of the old format, so it can be written in the new one.
    // Parsing the text again would fail, because 15 would now be the month.
    FormatSettings().ShortDateFormat = u"mm/dd/yyyy"_s;
    FormatSettings().UpdateFormatSettings = false;
    EXPECT_EQ(DateToStr(*date), u"06/15/2024");
}
