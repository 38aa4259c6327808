#pragma once

#include "platform/remote/DCOMConnection.h"

#include <QUuid>

namespace tarvik {

// The module's connection to the application server. Besides the class id and ProgID
// that are activated, it records the identity of the .NET server component, and it
// reports a failed connection in the host's words.
class SDCOMConnection : public TDCOMConnection {
    Q_OBJECT

public:
    explicit SDCOMConnection(QObject* owner = nullptr);

    // Empty when the first three parts of the class id are zero, otherwise the GUID
    // in registry form. Writing a malformed GUID throws EConvertError.
    QString ServerGUIDNet() const;
    void setServerGUIDNet(const QString& classId);
    QString ServerNameNet() const { return m_serverNameNet; }
    void setServerNameNet(const QString& progId);
    QString PublicKeyToken() const { return m_publicKeyToken; }
    void setPublicKeyToken(const QString& token) { m_publicKeyToken = token; }

protected:
    void SetConnected(bool connected) override;

private:
    QUuid m_classIdNet;
    QString m_serverNameNet;
    QString m_publicKeyToken;
};

} // namespace tarvik
