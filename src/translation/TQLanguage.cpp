/*
 * Serialises a translation as compact JSON with one field; QJsonDocument escapes quotes and
 * control characters.
 */
#include "TQLanguage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tarvik {

QString TQLanguage::ToJson() const {
    const QJsonObject object{{QStringLiteral("TRA_DUCC"), TRA_DUCC}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace tarvik
