#pragma once

#include "platform/db/DataPacket.h"

#include <QDate>

namespace tarvik::qbe {

// The values a built statement binds, each under a name of its own (":QBE1", ...),
// so no text the user typed becomes part of the command text.
class QbeParams {
public:
    explicit QbeParams(QString prefix = QStringLiteral("QBE")) : m_prefix(std::move(prefix)) {}

    // The marker to write into the text for a new parameter.
    QString add(TFieldType type, const QVariant& value);
    QString addText(const QString& value) { return add(TFieldType::ftString, value); }
    // A date binds as the start of that day, the form date-times are stored in.
    QString addDate(const QDate& date);

    const ParamList& list() const { return m_list; }
    ParamList take() { return std::exchange(m_list, {}); }

private:
    QString m_prefix;
    ParamList m_list;
};

// The value of a list entry by name, without regard to case; nullptr when absent.
const ParamValue* findParam(const ParamList& params, const QString& name);

} // namespace tarvik::qbe
