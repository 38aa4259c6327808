#pragma once

#include "devservices/SoapService.h"

#include <QByteArray>
#include <QString>

namespace tarvik::devservices {

// The translation service. Dictionaries are JSON files of a folder, one per language and
// program: <folder>/<language>/<program>.json, served as they stand.
class TranslationService {
public:
    explicit TranslationService(QString folder) : m_folder(std::move(folder)) {}

    SoapAnswer handle(const QByteArray& body, const QString& action) const;

private:
    SoapAnswer dispatch(const SoapRequest& request) const;
    // The dictionary text, or a null string when there is none.
    QString dictionary(const QString& language, const QString& program) const;

    QString m_folder;
};

} // namespace tarvik::devservices
