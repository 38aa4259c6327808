#pragma once

#include "translation/client/SQWsUlmab.h"

#include <QString>
#include <QVariant>

namespace tarvik {

// Client of the translation service. No operation raises: a failure gives the result 1 with
// the message in pStError.
class TULMABClientObject {
public:
    TULMABClientObject();

    QString URL;
    QWsUlmabSettings Settings;

    // The service contract is compiled into the proxy, so there is nothing to register.
    void RegisterInterfaceService() {}

    // pDataIN: [language, program]. On success returns 0 and element 0 of pDataOUT holds the
    // dictionary text; otherwise the service's exit code (or 1) and pDataOUT = [empty].
    int Especificacion(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError);
    int Diccionario(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError);
    int Traducir(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError);

private:
    std::shared_ptr<IQWsUlmab> service() const;
};

} // namespace tarvik
