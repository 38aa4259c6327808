/*
 * Holds the parameters of a command text and rewrites its ":NAME" markers to "?". ParseSQL finds
 * the markers through sqlParameters, gathers the names in a temporary list, carries the present
 * values over and then replaces its own items. Typed reads convert the stored value through
 * toFieldValue, so they can throw EConvertError; null reads as zero, false or empty.
 */
#include "Params.h"

#include "SqlScanner.h"

#include "platform/core/Exception.h"

namespace tarvik {

QString TParam::AsString() const {
    if (IsNull()) {
        return {};
    }
    if (m_value.metaType().id() == QMetaType::QDateTime) {
        // ISODate leaves out the milliseconds: 10:20:30.500 reads as 10:20:30.
        return m_value.toDateTime().toString(Qt::ISODate);
    }
    return m_value.toString();
}

void TParam::setAsString(const QString& value) {
    m_dataType = TFieldType::ftString;
    m_value = value;
}

int TParam::AsInteger() const {
    return IsNull() ? 0 : toFieldValue(TFieldType::ftInteger, m_value).toInt();
}

void TParam::setAsInteger(int value) {
    m_dataType = TFieldType::ftInteger;
    m_value = value;
}

void TParam::setAsSmallInt(qint16 value) {
    m_dataType = TFieldType::ftSmallint;
    // Widened to int because that is also the form toFieldValue gives an ftSmallint.
    m_value = int(value);
}

double TParam::AsFloat() const {
    return IsNull() ? 0.0 : toFieldValue(TFieldType::ftFloat, m_value).toDouble();
}

void TParam::setAsFloat(double value) {
    m_dataType = TFieldType::ftFloat;
    m_value = value;
}

bool TParam::AsBoolean() const {
    return !IsNull() && toFieldValue(TFieldType::ftBoolean, m_value).toBool();
}

void TParam::setAsBoolean(bool value) {
    m_dataType = TFieldType::ftBoolean;
    m_value = value;
}

QDateTime TParam::AsDateTime() const {
    return IsNull() ? QDateTime() : toFieldValue(TFieldType::ftDateTime, m_value).toDateTime();
}

void TParam::setAsDateTime(const QDateTime& value) {
    m_dataType = TFieldType::ftDateTime;
    m_value = value;
}

void TParam::setAsDate(const QDate& value) {
    m_dataType = TFieldType::ftDate;
    m_value = value;
}

// Does not look for an existing parameter of that name: a duplicate is appended, and FindParam
// then returns the earlier one.
TParam& TParams::CreateParam(TFieldType type, const QString& name) {
    m_items.push_back(std::make_unique<TParam>(name, type));
    return *m_items.back();
}

TParam* TParams::FindParam(const QString& name) const {
    for (const auto& param : m_items) {
        if (param->Name().compare(name, Qt::CaseInsensitive) == 0) {
            return param.get();
        }
    }
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name) const {
    TParam* param = FindParam(name);
    if (!param) {
        throw EDatabaseError(QStringLiteral("Parámetro no encontrado: %1").arg(name));
    }
    return *param;
}

void TParams::Assign(const TParams& other) {
    // Without this test, clear() would destroy the source before it is copied.
    if (&other == this) {
        return;
    }
    m_items.clear();
    for (const auto& param : other.m_items) {
        m_items.push_back(std::make_unique<TParam>(*param));
    }
}

void TParams::AssignValues(const TParams& source) {
    for (const auto& param : m_items) {
        if (const TParam* from = source.FindParam(param->Name())) {
            param->setDataType(from->DataType());
            param->setValue(from->Value());
        }
    }
}

QString TParams::ParseSQL(const QString& text, bool doCreate) {
    QString result;
    result.reserve(text.size());
    TParams found;
    qsizetype at = 0;
    for (const SqlParameter& parameter : sqlParameters(text)) {
        // Copies the text between the previous marker and this one. For "a=:X or b=:x" the steps
        // add "a=", "?", " or b=" and "?", while the list gets a single parameter, X.
        result += QStringView(text).mid(at, parameter.position - at);
        result += u'?';
        at = parameter.position + parameter.length;
        if (!found.FindParam(parameter.name)) {
            found.CreateParam(TFieldType::ftUnknown, parameter.name);
        }
    }
    result += QStringView(text).mid(at);
    if (doCreate) {
        // The values must be fetched before Assign() clears this list. Parameters the new text no
        // longer mentions are dropped, and references to the old items end here.
        found.AssignValues(*this);
        Assign(found);
    }
    return result;
}

ParamList TParams::toParamList() const {
    ParamList list;
    list.reserve(Count());
    for (const auto& param : m_items) {
        list.append(param->toParamValue());
    }
    return list;
}

void TParams::assign(const ParamList& values) {
    m_items.clear();
    for (const ParamValue& value : values) {
        TParam& param = CreateParam(value.type, value.name);
        param.setValue(value.value);
    }
}

} // namespace tarvik
