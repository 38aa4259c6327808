/*
 * Stores one value per field type in an in-memory dataset and checks the key text that
 * TQNotas::textoClave derives from that field. A parameter row supplies type, value and expected
 * text; the test body defines a single CLAVE column from it, posts one record and reads the field
 * back, so the text comes from a stored value.
 */
#include "notes/TQNotas.h"

#include "platform/core/FormatSettings.h"
#include "platform/db/ClientDataSet.h"

#include <gtest/gtest.h>

namespace tarvik::notes::testing {
namespace {

// The key text of a record: by the type of the key field, and empty for the types
// that have none, so their notes are filed under an empty value.
struct KeyCase {
    // Becomes the last part of the generated test's name, so googletest needs it unique, non-empty
    // and free of spaces or punctuation.
    const char* name;
    TFieldType type;
    QVariant value;
    QString text;
};

class KeyTextTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTextTest, TextByFieldType) {
    const KeyCase& c = GetParam();
    TClientDataSet data;
    // Only the string type takes a length, 20 characters here; the others pass 0.
    data.FieldDefs().Add(QStringLiteral("CLAVE"), c.type, c.type == TFieldType::ftString ? 20 : 0);
    data.CreateDataSet();
    data.Append();
    data.FieldByName(QStringLiteral("CLAVE"))->setValue(c.value);
    data.Post();
    EXPECT_EQ(TQNotas::textoClave(data.FieldByName(QStringLiteral("CLAVE"))), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Types, KeyTextTest,
    ::testing::Values(
        KeyCase{"Text", TFieldType::ftString, QStringLiteral("A-17"), QStringLiteral("A-17")},
        KeyCase{"SmallInteger", TFieldType::ftSmallint, 42, QStringLiteral("42")},
        KeyCase{"Integer", TFieldType::ftInteger, -70001, QStringLiteral("-70001")},
        KeyCase{"Float", TFieldType::ftFloat, 2.5,
                QStringLiteral("2") + FormatSettings().DecimalSeparator + u'5'},
        KeyCase{"DateTime", TFieldType::ftDateTime, QDateTime(QDate(2026, 3, 4), QTime(10, 5)),
                fieldValueText(TFieldType::ftDateTime, QDateTime(QDate(2026, 3, 4), QTime(10, 5)))},
        KeyCase{"BooleanHasNone", TFieldType::ftBoolean, true, QString()},
        KeyCase{"DateHasNone", TFieldType::ftDate, QDate(2026, 3, 4), QString()}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tarvik::notes::testing
