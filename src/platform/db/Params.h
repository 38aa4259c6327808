#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace tarvik {

// A ":NAME" parameter of a command text. The As... writers also set DataType, as
// the value is then meant as that type.
class TParam {
public:
    explicit TParam(const QString& name, TFieldType type = TFieldType::ftUnknown)
        : m_name(name), m_dataType(type) {}

    QString Name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    TFieldType DataType() const { return m_dataType; }
    void setDataType(TFieldType type) { m_dataType = type; }
    QVariant Value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }

    QString AsString() const;
    void setAsString(const QString& value);
    int AsInteger() const;
    void setAsInteger(int value);
    qint16 AsSmallInt() const { return qint16(AsInteger()); }
    void setAsSmallInt(qint16 value);
    double AsFloat() const;
    void setAsFloat(double value);
    bool AsBoolean() const;
    void setAsBoolean(bool value);
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime& value);
    QDate AsDate() const { return AsDateTime().date(); }
    void setAsDate(const QDate& value);
    bool IsNull() const { return isNullValue(m_value); }
    void Clear() { m_value = QVariant(); }

    ParamValue toParamValue() const { return ParamValue{m_name, m_dataType, m_value}; }

private:
    QString m_name;
    TFieldType m_dataType;
    QVariant m_value;
};

// The parameters of a command text, in the order they first appear. Names compare
// without regard to case.
class TParams {
public:
    TParams() = default;
    TParams(const TParams& other) { Assign(other); }
    TParams& operator=(const TParams& other) {
        Assign(other);
        return *this;
    }

    int Count() const { return int(m_items.size()); }
    TParam& Items(int index) const { return *m_items.at(std::size_t(index)); }
    TParam& operator[](int index) const { return Items(index); }
    TParam& CreateParam(TFieldType type, const QString& name);
    TParam* FindParam(const QString& name) const;
    // Throws EDatabaseError "Parámetro no encontrado: NAME".
    TParam& ParamByName(const QString& name) const;
    void Clear() { m_items.clear(); }
    void Assign(const TParams& other);
    // Takes value and type of every parameter of the same name in source.
    void AssignValues(const TParams& source);

    // Finds the ":NAME" markers of a command text: text inside '...' or "..." is
    // skipped, "::" (a cast) and ":=" are not markers, and a name used twice is one
    // parameter. With doCreate the list becomes the parameters found, keeping the
    // value of every parameter that had the same name before. Returns the text with
    // each marker replaced by "?".
    QString ParseSQL(const QString& text, bool doCreate = true);

    ParamList toParamList() const;
    void assign(const ParamList& values);

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};

} // namespace tarvik
