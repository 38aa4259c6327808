#include "Params.h"

#include "platform/core/Exception.h"

namespace tarvik {

namespace {
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}
} // namespace

QString TParam::AsString() const {
    if (IsNull()) {
        return {};
    }
    if (m_value.metaType().id() == QMetaType::QDateTime) {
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
    QChar quote;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
            result.append(c);
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            result.append(c);
            ++i;
            continue;
        }
        if (c != u':') {
            result.append(c);
            ++i;
            continue;
        }
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (next == u':') {
            result.append(QStringLiteral("::"));
            i += 2;
            continue;
        }
        if (!isNameChar(next)) {
            result.append(c);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && isNameChar(text[end])) {
            ++end;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        if (!found.FindParam(name)) {
            found.CreateParam(TFieldType::ftUnknown, name);
        }
        result.append(u'?');
        i = end;
    }
    if (doCreate) {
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
