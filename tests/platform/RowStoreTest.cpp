#include "platform/core/Exception.h"
#include "platform/db/DataPacket.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {
const QList<TFieldType> kTypes{
    TFieldType::ftString,   TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftLargeint,
    TFieldType::ftBoolean,  TFieldType::ftFloat,    TFieldType::ftDate,    TFieldType::ftTime,
    TFieldType::ftDateTime, TFieldType::ftMemo,     TFieldType::ftBlob,    TFieldType::ftFixedChar};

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
    store.appendRow(QVariantList(kTypes.size()));
    ASSERT_EQ(store.rowCount(), 2);
    EXPECT_EQ(store.row(0), sampleRow(0));
    for (int c = 0; c < kTypes.size(); ++c) {
        EXPECT_TRUE(store.isNull(1, c)) << c;
        EXPECT_FALSE(store.value(1, c).isValid()) << c;
        EXPECT_EQ(store.value(0, c), sampleRow(0)[c]) << c;
    }
}

TEST(RowStore, EditsInsertsAndRemovesKeepOtherRows) {
    RowStore store(kTypes);
    for (int i = 0; i < 2000; ++i) {
        store.appendRow(sampleRow(i));
    }
    store.setRow(5, sampleRow(99));
    store.insertRow(0, sampleRow(7));
    store.removeRow(1);
    EXPECT_EQ(store.rowCount(), 2000);
    EXPECT_EQ(store.row(0), sampleRow(7));
    EXPECT_EQ(store.row(5), sampleRow(99));
    EXPECT_EQ(store.row(1999), sampleRow(1999));
    const std::size_t before = store.memoryUsage();
    store.compact();
    EXPECT_LE(store.memoryUsage(), before);
    EXPECT_EQ(store.row(5), sampleRow(99));
}

TEST(RowStore, ConvertsToColumnTypeAndRejectsBadValues) {
    RowStore store({TFieldType::ftInteger, TFieldType::ftDateTime});
    store.appendRow({QStringLiteral(" 42 "), QStringLiteral("2026-01-02 03:04:05")});
    EXPECT_EQ(store.value(0, 0), QVariant(42));
    EXPECT_EQ(store.value(0, 1), QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
    EXPECT_THROW(store.appendRow({QStringLiteral("abc"), QVariant()}), EConvertError);
    EXPECT_THROW(store.appendRow({QVariant(qlonglong(1) << 40), QVariant()}), EConvertError);
    EXPECT_THROW(store.appendRow({QVariant(1)}), Exception);
    EXPECT_EQ(store.rowCount(), 1);
}
