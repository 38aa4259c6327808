#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvik::devservices {

struct WsdlContract {
    QString targetNamespace;
    QString contract; // the port type, e.g. IQWsUlmab
    QString service;
    QString port;
    QStringList operations;
};

// A WSDL 1.1 document for a document/literal SOAP 1.1 service at `address`. The message
// schemas are open (any content): the services check what they read themselves.
QByteArray buildWsdl(const WsdlContract& contract, const QString& address);

} // namespace tarvik::devservices
