/*
 * Translates field types to and from their names and converts a QVariant to the representation its
 * field type calls for. toFieldValue deals with null first and then picks a branch by type; the
 * date and date-time branches share readDateTime, and values that cannot be read end in
 * conversionFailed. The same constant table serves both directions of the name lookup, and the
 * functions keep no state between calls.
 */
#include "FieldType.h"

#include "platform/core/Exception.h"

#include <QDateTime>
#include <array>

namespace tarvik {

namespace {
struct TypeName {
    TFieldType type;
    const char* name;
};
// Both lookups search this table by content, so the order of rows does not matter. A type without
// a row would be named "unknown", and its own name would be read back as ftUnknown.
constexpr std::array kTypeNames{
    TypeName{TFieldType::ftUnknown, "unknown"},     TypeName{TFieldType::ftString, "string"},
    TypeName{TFieldType::ftFixedChar, "fixedchar"}, TypeName{TFieldType::ftSmallint, "smallint"},
    TypeName{TFieldType::ftInteger, "integer"},     TypeName{TFieldType::ftLargeint, "largeint"},
    TypeName{TFieldType::ftBoolean, "boolean"},     TypeName{TFieldType::ftFloat, "float"},
    TypeName{TFieldType::ftDate, "date"},           TypeName{TFieldType::ftTime, "time"},
    TypeName{TFieldType::ftDateTime, "datetime"},   TypeName{TFieldType::ftMemo, "memo"},
    TypeName{TFieldType::ftBlob, "blob"},
};

// The boolean branch of toFieldValue ends in this call with no return or break after it, so this
// must never come back.
[[noreturn]] void conversionFailed(const QVariant& value, TFieldType type) {
    throw EConvertError(QStringLiteral("'%1' no es un valor válido de tipo %2")
                            .arg(value.toString(), fieldTypeName(type)));
}

// Integers are read as they are: going through their text costs the server's fetch loop
// a string per value.
bool isIntegerType(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Reports failure as an invalid QDateTime instead of throwing, so that the caller can name the
// field type it was converting to. A date without a time becomes startOfDay(), the first moment
// that exists on that day in the local zone, because a clock change can skip midnight.
QDateTime readDateTime(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    if (value.metaType().id() == QMetaType::QDate) {
        return value.toDate().startOfDay();
    }
    const QString text = value.toString().trimmed();
    for (const auto format : {Qt::ISODateWithMs, Qt::ISODate}) {
        QDateTime dt = QDateTime::fromString(text, format);
        if (dt.isValid()) {
            return dt;
        }
    }
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid()) {
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid()) {
            dt = d.startOfDay();
        }
    }
    return dt;
}
} // namespace

QString fieldTypeName(TFieldType type) {
    for (const auto& entry : kTypeNames) {
        if (entry.type == type) {
            return QString::fromLatin1(entry.name);
        }
    }
    return QStringLiteral("unknown");
}

// An unmatched name gives ftUnknown, and toFieldValue hands back values of that type unconverted.
TFieldType fieldTypeFromName(const QString& name) {
    for (const auto& entry : kTypeNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            return entry.type;
        }
    }
    return TFieldType::ftUnknown;
}

bool isNullValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

QVariant toFieldValue(TFieldType type, const QVariant& value) {
    // Every null leaves as the same invalid QVariant before a branch can turn it into 0, false or
    // an empty text. An empty, non-null text is a value, so converting it to a number throws.
    if (isNullValue(value)) {
        return {};
    }
    bool ok = true;
    switch (type) {
    case TFieldType::ftUnknown:
        return value;
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo:
        if (value.metaType().id() == QMetaType::QByteArray) {
            return QString::fromUtf8(value.toByteArray());
        }
        return value.toString();
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: {
        // A double is cast, which drops the fraction (3.9 gives 3), while the text "3.9" is not an
        // integer and fails. Types that isIntegerType does not list, unsigned 64-bit among them,
        // go through their text, so a number too big for qlonglong fails instead of wrapping.
        const qlonglong v = value.metaType().id() == QMetaType::Double ? qlonglong(value.toDouble())
                            : isIntegerType(value)                     ? value.toLongLong()
                                                   : value.toString().trimmed().toLongLong(&ok);
        // The range is checked on the 64-bit value, before it is narrowed to int: 40000 passes as
        // ftInteger but throws as ftSmallint.
        const qlonglong lo = type == TFieldType::ftSmallint ? -32768 : INT32_MIN;
        const qlonglong hi = type == TFieldType::ftSmallint ? 32767 : INT32_MAX;
        if (!ok || v < lo || v > hi) {
            conversionFailed(value, type);
        }
        return int(v);
    }
    case TFieldType::ftLargeint: {
        const qlonglong v = value.metaType().id() == QMetaType::Double ? qlonglong(value.toDouble())
                            : isIntegerType(value)                     ? value.toLongLong()
                                                   : value.toString().trimmed().toLongLong(&ok);
        if (!ok) {
            conversionFailed(value, type);
        }
        return v;
    }
    case TFieldType::ftBoolean: {
        const int id = value.metaType().id();
        if (id == QMetaType::Bool) {
            return value.toBool();
        }
        const QString text = value.toString().trimmed().toUpper();
        // Integers arrive here as their text, so 1 is true and 0 is false, but 2 matches neither
        // list and throws instead of counting as true.
        if (text == u"1" || text == u"TRUE" || text == u"T" || text == u"S") {
            return true;
        }
        if (text == u"0" || text == u"FALSE" || text == u"F" || text == u"N") {
            return false;
        }
        conversionFailed(value, type);
    }
    case TFieldType::ftFloat: {
        // Text is parsed by the rules of the C locale, whatever the user's settings: "1.5" is
        // read, "1,5" throws.
        const double v = value.metaType().id() == QMetaType::QString
                             ? value.toString().trimmed().toDouble(&ok)
                             : value.toDouble(&ok);
        if (!ok) {
            conversionFailed(value, type);
        }
        return v;
    }
    case TFieldType::ftDate: {
        const QDateTime dt = readDateTime(value);
        if (!dt.isValid()) {
            conversionFailed(value, type);
        }
        return dt.date();
    }
    case TFieldType::ftTime: {
        if (value.metaType().id() == QMetaType::QTime) {
            return value.toTime();
        }
        if (value.metaType().id() == QMetaType::QDateTime) {
            return value.toDateTime().time();
        }
        QTime t = QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        if (!t.isValid()) {
            conversionFailed(value, type);
        }
        return t;
    }
    case TFieldType::ftDateTime: {
        const QDateTime dt = readDateTime(value);
        if (!dt.isValid()) {
            conversionFailed(value, type);
        }
        return dt;
    }
    case TFieldType::ftBlob:
        return value.toByteArray();
    }
    // Reached only by a value outside the enumerators, as each branch above returns or throws.
    return value;
}

} // namespace tarvik
