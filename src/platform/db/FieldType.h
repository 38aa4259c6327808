#pragma once

#include <QString>
#include <QVariant>

namespace tarvik {

// The field types the datasets and the server agree on.
enum class TFieldType : quint8 {
    ftUnknown = 0,
    ftString,    // variable-length text of at most Size characters
    ftFixedChar, // fixed-length text, padded with blanks by the engine
    ftSmallint,  // 16-bit integer
    ftInteger,   // 32-bit integer
    ftLargeint,  // 64-bit integer
    ftBoolean,
    ftFloat, // double
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo, // unbounded text
    ftBlob, // bytes
};

QString fieldTypeName(TFieldType type);
TFieldType fieldTypeFromName(const QString& name);

// Converts a value to the canonical QVariant type of a field type (QString, int,
// qlonglong, bool, double, QDate, QTime, QDateTime, QByteArray); null stays null.
// Throws EConvertError when the value cannot be read as that type.
QVariant toFieldValue(TFieldType type, const QVariant& value);

bool isNullValue(const QVariant& value);

} // namespace tarvik
