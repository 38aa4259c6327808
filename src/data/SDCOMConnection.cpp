/*
 * Keeps a GUID and a ProgID in step and rewrites connection failures as one descriptive message.
 * Outside loading, a change through either setter drops the connection first, then looks up the
 * other half of the pair. During loading the name setter stores just the name, so a class id
 * already read is not overwritten.
 */
#include "SDCOMConnection.h"

#include "platform/core/Exception.h"
#include "platform/core/Registry.h"

namespace tarvik {

SDCOMConnection::SDCOMConnection(QObject* owner) : TDCOMConnection(owner) {}

QString SDCOMConnection::ServerGUIDNet() const {
    if (m_classIdNet.data1 == 0 && m_classIdNet.data2 == 0 && m_classIdNet.data3 == 0) {
        return {};
    }
    return m_classIdNet.toString(QUuid::WithBraces).toUpper();
}

void SDCOMConnection::setServerGUIDNet(const QString& classId) {
    if (!isLoading()) {
        setConnected(false);
    }
    const QString text = classId.trimmed();
    if (text.isEmpty()) {
        m_classIdNet = QUuid();
        return;
    }
    const QUuid id = QUuid::fromString(text);
    // A null result means either malformed text or a GUID of zeros; the 32 zero digits tell the
    // second apart, so it is accepted.
    if (id.isNull() && text.count(u'0') != 32) {
        throw EConvertError(QStringLiteral("'%1' no es un GUID válido").arg(classId));
    }
    m_classIdNet = id;
    const QString progId = ClassIDToProgID(ServerGUIDNet());
    // An id with no ProgID found leaves the previous name in place.
    if (!progId.isEmpty()) {
        m_serverNameNet = progId;
    }
}

void SDCOMConnection::setServerNameNet(const QString& progId) {
    if (progId == m_serverNameNet) {
        return;
    }
    if (!isLoading()) {
        setConnected(false);
        const QString classId = ProgIDToClassID(progId);
        // A name with no class id found clears the stored id, so the old one does not stay paired
        // with the new name.
        m_classIdNet = classId.isEmpty() ? QUuid() : QUuid::fromString(classId);
    }
    m_serverNameNet = progId;
}

void SDCOMConnection::SetConnected(bool connected) {
    try {
        TDCOMConnection::SetConnected(connected);
    } catch (const std::exception& e) {
        const QString cause = dynamic_cast<const Exception*>(&e)
                                  ? static_cast<const Exception&>(e).message()
                                  : QString::fromUtf8(e.what());
        const QString computer = ComputerName().trimmed().isEmpty()
                                     ? QStringLiteral("ComputerName: LocalMachine")
                                     : QStringLiteral("ComputerName: ") + ComputerName();
        const QStringList lines{QStringLiteral("SDCOM ") + objectName() +
                                    QStringLiteral(". Non successful connection Server!"),
                                QString(),
                                computer,
                                QStringLiteral("Server Name: ") + ServerName(),
                                QString(),
                                QStringLiteral("Error message:"),
                                cause};
        // The new exception replaces the original type; the original text survives as the last
        // line.
        throw Exception(lines.join(u'\r'));
    }
}

} // namespace tarvik
