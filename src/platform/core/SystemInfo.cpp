#include "SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QStorageInfo>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tarvik {

namespace {

// Values of /proc/meminfo in bytes.
std::optional<quint64> meminfo(const char* field) {
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            bool ok = false;
            const quint64 kb =
                line.mid(prefix.size()).trimmed().split(' ').value(0).toULongLong(&ok);
            if (ok) {
                return kb * 1024;
            }
        }
    }
    return std::nullopt;
}

} // namespace

QString SystemInfo::computerName() {
    const QString name = qEnvironmentVariable("COMPUTERNAME");
    return name.isEmpty() ? QHostInfo::localHostName() : name;
}

QString SystemInfo::userName() {
    QString name;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result) {
        name = QString::fromLocal8Bit(result->pw_name);
    }
    if (name.isEmpty()) {
        name = qEnvironmentVariable("USER");
    }
    return name.left(255);
}

QStringList SystemInfo::localIPv4Addresses() {
    return ipv4AddressesOf(QHostInfo::localHostName().left(64));
}

QStringList SystemInfo::ipv4AddressesOf(const QString& hostName) {
    if (hostName.isEmpty()) {
        return {};
    }
    const QHostInfo info = QHostInfo::fromName(hostName);
    QStringList addresses;
    QStringList loopback;
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            continue;
        }
        QStringList& target = address.isLoopback() ? loopback : addresses;
        if (!target.contains(address.toString())) {
            target.append(address.toString());
        }
    }
    return addresses.isEmpty() ? loopback : addresses;
}

QString SystemInfo::tempFolder() {
    return QDir::tempPath();
}

std::optional<quint64> SystemInfo::physicalMemory() {
    return meminfo("MemTotal");
}

std::optional<int> SystemInfo::memoryLoad() {
    const auto total = meminfo("MemTotal");
    const auto available = meminfo("MemAvailable");
    if (!total || !available || *total == 0 || *available > *total) {
        return std::nullopt;
    }
    return int((*total - *available) * 100 / *total);
}

std::optional<quint64> SystemInfo::freeDiskSpace(const QString& folder) {
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady()) {
        return std::nullopt;
    }
    return quint64(storage.bytesAvailable());
}

} // namespace tarvik
