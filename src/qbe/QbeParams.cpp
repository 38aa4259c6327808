/*
 * Collects the values a statement binds and looks one up by name in such a list.
 */
#include "QbeParams.h"

#include <QDateTime>

namespace tarvik::qbe {

QString QbeParams::add(TFieldType type, const QVariant& value) {
    // The number is the list size plus one: QBE1, then QBE2, restarting at 1 after take().
    const QString name = m_prefix + QString::number(m_list.size() + 1);
    m_list.append(ParamValue{name, type, value});
    return u':' + name;
}

QString QbeParams::addDate(const QDate& date) {
    return add(TFieldType::ftDateTime, QDateTime(date, QTime(0, 0)));
}

const ParamValue* findParam(const ParamList& params, const QString& name) {
    for (const ParamValue& p : params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &p;
        }
    }
    return nullptr;
}

} // namespace tarvik::qbe
