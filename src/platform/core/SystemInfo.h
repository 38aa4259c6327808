#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace tarvik {

// Facts about the computer and the process, as the audit trail, the login and the
// about box report them.
class SystemInfo {
public:
    // Environment variable COMPUTERNAME when set, otherwise the host name.
    static QString computerName();
    // The login name of the user running the process (at most 255 characters).
    static QString userName();
    // The IPv4 addresses the host name resolves to, in the resolver's order, dotted.
    // The host name is cut to 64 characters. Loopback addresses are left out unless
    // there is no other; an unresolvable name gives an empty list.
    static QStringList localIPv4Addresses();
    static QStringList ipv4AddressesOf(const QString& hostName);
    static QString tempFolder();
    // Bytes; nothing when the system does not tell.
    static std::optional<quint64> physicalMemory();
    // Percentage of physical memory in use, 0 to 100.
    static std::optional<int> memoryLoad();
    // Bytes available to the user on the volume holding the folder.
    static std::optional<quint64> freeDiskSpace(const QString& folder);
};

} // namespace tarvik
