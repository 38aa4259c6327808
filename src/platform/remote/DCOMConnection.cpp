/*
 * Keeps at most one server object, made on demand by ServerActivation, and keeps class id and
 * ProgID in step through the registry. Changing what identifies the server drops the connection,
 * since the object belongs to the old values. GetServer connects when needed, while AppServer only
 * hands out an existing connection.
 */
#include "DCOMConnection.h"

#include "platform/core/Registry.h"
#include "platform/remote/ServerActivation.h"

namespace tarvik {

TDCOMConnection::TDCOMConnection(QObject* owner) : TCustomRemoteServer(owner) {}

TDCOMConnection::~TDCOMConnection() = default;

void TDCOMConnection::setComputerName(const QString& name) {
    if (name != m_computerName) {
        setConnected(false);
        m_computerName = name;
    }
}

void TDCOMConnection::setServerGUID(const QString& classId) {
    if (!m_loading) {
        setConnected(false);
    }
    m_serverGUID = classId.trimmed();
    if (!m_loading && !m_serverGUID.isEmpty()) {
        const QString progId = ClassIDToProgID(m_serverGUID);
        if (!progId.isEmpty()) {
            // Assigned directly, as setServerName would look the class id up again. An id without
            // a known ProgID leaves the name as it was.
            m_serverName = progId;
        }
    }
}

void TDCOMConnection::setServerName(const QString& progId) {
    if (!m_loading) {
        setConnected(false);
    }
    m_serverName = progId.trimmed();
    if (!m_loading && !m_serverName.isEmpty()) {
        const QString classId = ProgIDToClassID(m_serverName);
        if (!classId.isEmpty()) {
            m_serverGUID = classId;
        }
    }
}

IAppServer* TDCOMConnection::AppServer() const {
    if (!m_server) {
        throw Exception(QStringLiteral("No hay conexión con el servidor de aplicaciones"));
    }
    return m_server.get();
}

IAppServer* TDCOMConnection::GetServer() {
    if (!m_server) {
        setConnected(true);
    }
    return m_server.get();
}

void TDCOMConnection::SetConnected(bool connected) {
    if (!connected) {
        m_server.reset();
        return;
    }
    if (m_server) {
        return;
    }
    QString classId = m_serverGUID;
    // The class id wins; the ProgID is resolved only when there is none, for example when loading
    // stored just the name. The result stays local.
    if (classId.isEmpty() && !m_serverName.isEmpty()) {
        classId = ProgIDToClassID(m_serverName);
    }
    if (classId.isEmpty() || ClassIDToProgID(classId).isEmpty()) {
        throw Exception(QStringLiteral("Clase no registrada: %1").arg(m_serverName));
    }
    // If activation throws, m_server stays null and the component remains disconnected.
    m_server = ServerActivation::activate(m_computerName, classId, m_serverName);
}

} // namespace tarvik
