/*
 * Checks that typed rows survive being stored in a RowStore and read back, by comparing its
 * different ways in and out with one another. Rows go in whole through appendRow, insertRow and
 * setRow, or field by field between beginRow and endRow; they come out as QVariants through value
 * and row, or as StoredValue fields through readRow. The first tests share a column list and a row
 * builder whose positions must agree. The last suite runs once per time zone, since local
 * date-times depend on the zone of the process.
 */
#include "platform/core/Exception.h"
#include "platform/db/DataPacket.h"

#include "support/ScopedEnv.h"

#include <QDateTime>
#include <cctype>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {
// The order is shared with sampleRow, which returns one value per position, and with tests that
// index columns directly, such as 8 for the date-time and 10 for the blob. A type added here needs
// a value at the same position there.
const QList<TFieldType> kTypes{
    TFieldType::ftString,   TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftLargeint,
    TFieldType::ftBoolean,  TFieldType::ftFloat,    TFieldType::ftDate,    TFieldType::ftTime,
    TFieldType::ftDateTime, TFieldType::ftMemo,     TFieldType::ftBlob,    TFieldType::ftFixedChar};

// The text, the smaller integers, the boolean and the float vary with i, so a row that ends up in
// the wrong place is noticed. With i = 0 the smallint is -32768, the lowest 16-bit value, and i
// may go up to 65535 before that column overflows. The large integer needs 41 bits, so cutting it
// to 32 would leave 0.
QVariantList sampleRow(int i) {
    return {QStringLiteral("usuario ñ %1").arg(i),
            -32768 + i,
            i * -1000,
            qlonglong(1) << 40,
            i % 2 == 0,
            1234.5 + i,
            QDate(2026, 12, 26),
            QTime(23, 59, 58, 999),
            QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)),
            QString(5000, QChar(u'x')),
            QByteArray("\0\1\2", 3),
            QStringLiteral("C")};
}
} // namespace

TEST(RowStore, RoundTripsEveryTypeAndNull) {
    RowStore store(kTypes);
    store.appendRow(sampleRow(0));
    // A list built from a size alone holds invalid QVariants, which the store takes as null in
    // every column.
    store.appendRow(QVariantList(kTypes.size()));
    ASSERT_EQ(store.rowCount(), 2);
    EXPECT_EQ(store.row(0), sampleRow(0));
    for (int c = 0; c < kTypes.size(); ++c) {
        EXPECT_TRUE(store.isNull(1, c)) << c;
        EXPECT_FALSE(store.value(1, c).isValid()) << c;
        EXPECT_EQ(store.value(0, c), sampleRow(0)[c]) << c;
    }
}

// What readRow hands out is what value() decodes, field by field, for every type, for
// empty text and bytes, dates before 1970 and a null row.
TEST(RowStore, ReadsRowsAsStoredAsTheirValuesDecode) {
    RowStore store(kTypes);
    store.appendRow(sampleRow(0));
    store.appendRow(sampleRow(1));
    QVariantList empties = sampleRow(2);
    empties[0] = QString(QLatin1String(""));
    empties[8] = QDateTime(QDate(1850, 6, 15), QTime(10, 30, 15, 250));
    empties[10] = QByteArray("");
    store.appendRow(empties);
    store.appendRow(QVariantList(kTypes.size()));
    // Sized once to the column count and reused for every row, so readRow has to overwrite
    // whatever the row before left in a field, the null flag included.
    std::vector<StoredValue> values(std::size_t(kTypes.size()));
    for (qsizetype r = 0; r < store.rowCount(); ++r) {
        store.readRow(r, values);
        for (int c = 0; c < kTypes.size(); ++c) {
            const StoredValue& v = values[std::size_t(c)];
            const QVariant expected = store.value(r, c);
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            // Asserts instead of expecting, because the comparisons below make sense only when
            // both sides agree on whether there is a value.
            ASSERT_EQ(v.null, expected.isNull());
            if (v.null) {
                continue;
            }
            // The column type decides which member of StoredValue carries the value: integer for
            // whole numbers, booleans and Julian days, real for floats, msecs for the time of day,
            // and bytes for blobs and text.
            switch (kTypes[c]) {
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
            case TFieldType::ftLargeint:
                EXPECT_EQ(v.integer, expected.toLongLong());
                break;
            case TFieldType::ftBoolean:
                EXPECT_EQ(v.integer, expected.toBool() ? 1 : 0);
                break;
            case TFieldType::ftFloat:
                EXPECT_EQ(v.real, expected.toDouble());
                break;
            case TFieldType::ftDate:
                EXPECT_EQ(v.integer, expected.toDate().toJulianDay());
                break;
            case TFieldType::ftTime:
                EXPECT_EQ(v.msecs, expected.toTime().msecsSinceStartOfDay());
                break;
            // A date-time uses two members, the day in integer and the time in msecs. For
            // 1850-06-15 10:30:15.250 msecs is 37815250, counted from midnight and so never
            // negative, even for dates before 1970.
            case TFieldType::ftDateTime:
                EXPECT_EQ(v.integer, expected.toDateTime().date().toJulianDay());
                EXPECT_EQ(v.msecs, expected.toDateTime().time().msecsSinceStartOfDay());
                break;
            case TFieldType::ftBlob:
                EXPECT_EQ(v.bytes, expected.toByteArray());
                // Comparing bytes treats null and empty as equal, so the pointer is checked
                // separately: a value that is not null must point at something even when its
                // length is zero.
                EXPECT_NE(v.bytes.data(), nullptr);
                break;
            // Takes the remaining text types, ftString, ftMemo and ftFixedChar. Their bytes are
            // UTF-8, so the ñ in the sample text fills two of them.
            default:
                EXPECT_EQ(QString::fromUtf8(v.bytes), expected.toString());
                EXPECT_NE(v.bytes.data(), nullptr);
            }
        }
    }
}

TEST(RowStore, EditsInsertsAndRemovesKeepOtherRows) {
    RowStore store(kTypes);
    for (int i = 0; i < 2000; ++i) {
        store.appendRow(sampleRow(i));
    }
    // The row set at 5 moves to 6 when a row is inserted at 0, and back to 5 when row 1, the
    // former row 0, is removed. The last row likewise goes to 2000 and returns to 1999, and the
    // count is 2000 again.
    store.setRow(5, sampleRow(99));
    store.insertRow(0, sampleRow(7));
    store.removeRow(1);
    EXPECT_EQ(store.rowCount(), 2000);
    EXPECT_EQ(store.row(0), sampleRow(7));
    EXPECT_EQ(store.row(5), sampleRow(99));
    EXPECT_EQ(store.row(1999), sampleRow(1999));
    const std::size_t before = store.memoryUsage();
    store.compact();
    // Not less than, since compacting may find nothing to give back. The row is read again
    // afterwards because its content must outlast the compaction.
    EXPECT_LE(store.memoryUsage(), before);
    EXPECT_EQ(store.row(5), sampleRow(99));
}

TEST(RowStore, ConvertsToColumnTypeAndRejectsBadValues) {
    RowStore store({TFieldType::ftInteger, TFieldType::ftDateTime});
    // Text is converted to the type of its column, and blanks around a number are accepted.
    store.appendRow({QStringLiteral(" 42 "), QStringLiteral("2026-01-02 03:04:05")});
    EXPECT_EQ(store.value(0, 0), QVariant(42));
    EXPECT_EQ(store.value(0, 1), QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
    // Three ways to be refused: text that is no number, a number past 32 bits, and a row with one
    // value for two columns. The count checked below shows that a refused row leaves nothing
    // behind.
    EXPECT_THROW(store.appendRow({QStringLiteral("abc"), QVariant()}), EConvertError);
    EXPECT_THROW(store.appendRow({QVariant(qlonglong(1) << 40), QVariant()}), EConvertError);
    EXPECT_THROW(store.appendRow({QVariant(1)}), Exception);
    EXPECT_EQ(store.rowCount(), 1);
}

namespace {
// A value as an engine hands it, and the QVariant its Qt driver would make of it.
struct EngineValueCase {
    // Becomes part of the test's name, so it must be unique in the list and use only letters,
    // digits and underscores.
    const char* name;
    TFieldType type;
    // Its held type also picks the typed call that addEngineValue makes.
    QVariant driverValue;
    // When true, both ways of storing the value must throw EConvertError.
    bool throws;
};

// Stores the value the way an engine's own reader does.
void addEngineValue(RowStore& store, const QVariant& value) {
    // Only the exact types listed get a typed call. A plain int is not a LongLong and would go
    // through the default branch as text, which is why the whole numbers in the cases are written
    // as qlonglong.
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        store.addNull();
        break;
    case QMetaType::LongLong:
        store.addInteger(value.toLongLong());
        break;
    case QMetaType::Double:
        store.addDouble(value.toDouble());
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Only the day and the time of day are passed on, so the UTC mark on the date-time cases
        // does not reach the direct store.
        store.addDateTime(dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
        break;
    }
    default: {
        // Latin-1 and UTF-8 agree only for ASCII, and the text cases keep to ASCII. The length is
        // passed along, so the bytes need no terminator.
        const QByteArray ascii = value.toString().toLatin1();
        store.addText(ascii.constData(), std::size_t(ascii.size()));
    }
    }
}

class RowStoreEngineValue : public ::testing::TestWithParam<EngineValueCase> {};
} // namespace

TEST_P(RowStoreEngineValue, StoresWhatTheDriversValueStores) {
    const EngineValueCase& c = GetParam();
    // The same row is built twice, in general through addValue and in direct through the typed
    // calls. The leading integer column means that the tested value is written behind another
    // field and not at the very start of the row.
    RowStore general({TFieldType::ftInteger, c.type});
    RowStore direct({TFieldType::ftInteger, c.type});
    general.beginRow();
    general.addValue(7);
    direct.beginRow();
    direct.addInteger(7);
    // The row is left open after a refusal, with no endRow, and both stores are dropped when the
    // test returns.
    if (c.throws) {
        EXPECT_THROW(general.addValue(c.driverValue), EConvertError);
        EXPECT_THROW(addEngineValue(direct, c.driverValue), EConvertError);
        return;
    }
    general.addValue(c.driverValue);
    general.endRow();
    addEngineValue(direct, c.driverValue);
    direct.endRow();
    EXPECT_EQ(direct.rowRun(0), general.rowRun(0));
    EXPECT_EQ(direct.row(0), general.row(0));
}

// A case that does not throw only demands that both ways agree, not what they store: 7.9 in an
// integer column must be accepted and give the same result twice. 40000 is refused because a
// smallint ends at 32767.
INSTANTIATE_TEST_SUITE_P(
    Values, RowStoreEngineValue,
    ::testing::Values(
        EngineValueCase{"IntegerInInteger", TFieldType::ftInteger, qlonglong(-123456), false},
        EngineValueCase{"IntegerInLargeint", TFieldType::ftLargeint, qlonglong(1) << 50, false},
        EngineValueCase{"IntegerPastSmallint", TFieldType::ftSmallint, qlonglong(40000), true},
        EngineValueCase{"IntegerPastInteger", TFieldType::ftInteger, qlonglong(1) << 40, true},
        EngineValueCase{"IntegerInText", TFieldType::ftString, qlonglong(42), false},
        EngineValueCase{"IntegerInFloat", TFieldType::ftFloat, qlonglong(3), false},
        EngineValueCase{"IntegerInBoolean", TFieldType::ftBoolean, qlonglong(1), false},
        EngineValueCase{"DoubleInFloat", TFieldType::ftFloat, 1024.5, false},
        EngineValueCase{"DoubleInInteger", TFieldType::ftInteger, 7.9, false},
        EngineValueCase{"TextInText", TFieldType::ftString, QStringLiteral("documento.pdf"), false},
        EngineValueCase{"EmptyText", TFieldType::ftMemo, QString(QLatin1String("")), false},
        EngineValueCase{"TextInFixedChar", TFieldType::ftFixedChar, QStringLiteral("S"), false},
        EngineValueCase{"DigitsInInteger", TFieldType::ftInteger, QStringLiteral(" 42 "), false},
        EngineValueCase{"WordsInInteger", TFieldType::ftInteger, QStringLiteral("abc"), true},
        EngineValueCase{"TextInDate", TFieldType::ftDate, QStringLiteral("2026-01-02"), false},
        EngineValueCase{"DateTime", TFieldType::ftDateTime,
                        QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), Qt::UTC), false},
        EngineValueCase{"DateTimeBefore1900", TFieldType::ftDateTime,
                        QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1), Qt::UTC), false},
        EngineValueCase{"NullText", TFieldType::ftString, QVariant(), false},
        EngineValueCase{"NullDateTime", TFieldType::ftDateTime, QVariant(), false},
        EngineValueCase{"NullInteger", TFieldType::ftSmallint, QVariant(), false}),
    [](const ::testing::TestParamInfo<EngineValueCase>& value) { return value.param.name; });

namespace {
class RowStoreLocalTime : public ::testing::TestWithParam<const char*> {};
} // namespace

// A stored date-time comes back as the local date-time of the same fields and the same
// instant Qt gives them, across daylight-saving changes in either order, in hours that
// do not exist and long before and after the years of the C library's clock.
TEST_P(RowStoreLocalTime, DecodesTheSameLocalDateTimeAsQt) {
    // Set before the first QDateTime is built, because a date and time without a zone are read in
    // the local one, and kept until the decoded values have been compared.
    test::ScopedTimeZone zone(GetParam());
    QList<QDateTime> times;
    // The days include the 2026 clock changes of Madrid (29 March, 25 October) and New York (8
    // March, 1 November). They are not in date order: the last step goes from 2040 back to January
    // 2026, so an offset that held for one row cannot simply be kept for the next.
    for (const QDate& day :
         {QDate(2026, 1, 15), QDate(2026, 3, 29), QDate(2026, 7, 1), QDate(2026, 10, 25),
          QDate(2026, 3, 8), QDate(2026, 11, 1), QDate(1969, 12, 31), QDate(1970, 1, 2),
          QDate(1899, 12, 30), QDate(2040, 7, 1), QDate(2026, 1, 16)}) {
        for (const QTime& at : {QTime(0, 0), QTime(1, 59, 59, 999), QTime(2, 30), QTime(3, 0),
                                QTime(12, 0, 0, 1), QTime(23, 59, 59)}) {
            // An hour skipped when clocks go forward is no date-time to store.
            if (const QDateTime dt(day, at); dt.isValid()) {
                times.append(dt);
            }
        }
    }
    RowStore store({TFieldType::ftDateTime});
    for (const QDateTime& dt : times) {
        store.appendRow({dt});
    }
    for (int i = 0; i < times.size(); ++i) {
        const QDateTime decoded = store.value(i, 0).toDateTime();
        EXPECT_EQ(decoded.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(decoded.date(), times[i].date()) << times[i].toString().toStdString();
        EXPECT_EQ(decoded.time(), times[i].time()) << times[i].toString().toStdString();
        // An hour that comes twice (when clocks go back) has either instant.
        const bool repeated =
            QDateTime::fromMSecsSinceEpoch(times[i].toMSecsSinceEpoch() + 3600000).time() ==
                times[i].time() ||
            QDateTime::fromMSecsSinceEpoch(times[i].toMSecsSinceEpoch() - 3600000).time() ==
                times[i].time();
        // In Madrid 02:30 on 25 October 2026 happens at 00:30 and again at 01:30 UTC. The stored
        // fields cannot tell these apart, so for such times only date and time are compared.
        if (!repeated) {
            EXPECT_EQ(decoded.toMSecsSinceEpoch(), times[i].toMSecsSinceEpoch())
                << times[i].toString().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, RowStoreLocalTime,
                         ::testing::Values("UTC", "Europe/Madrid", "America/Bogota",
                                           "America/New_York", "Australia/Lord_Howe"),
                         [](const ::testing::TestParamInfo<const char*>& zone) {
                             std::string name = zone.param;
                             for (char& c : name) {
                                 // Test names allow no slash, so Europe/Madrid becomes
                                 // Europe_Madrid. The cast matters because isalnum is undefined
                                 // for negative char values.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });
