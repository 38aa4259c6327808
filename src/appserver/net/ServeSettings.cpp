/*
 * Fills a ServeSettings from the [Server] and [Login] groups of an INI file, reading each number
 * through a range check and reporting a bad value with its section and key. Absent or blank keys
 * keep the defaults of the struct. Loading checks values mostly one by one; validate() is a
 * separate step for the TLS and listening rules that span several settings, and load() does not
 * call it.
 */
#include "ServeSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace tarvik::appserver::net {

namespace {
// Being [[noreturn]], it lets readFlag() end in a call to it without a return value.
[[noreturn]] void badValue(const QString& key, const QString& value) {
    throw Exception(
        QStringLiteral("Valor no válido en %1 del archivo de configuración: '%2'").arg(key, value));
}

// Gives `[Server] Port` while the Server group is open, so it must be called before endGroup().
QString sectionKey(const QSettings& ini, const QString& key) {
    return QStringLiteral("[%1] %2").arg(ini.group(), key);
}

// The whole text must be a number: `60s` throws just like a value outside the inclusive bounds.
// The fallback is returned without a range check.
qint64 readLong(const QSettings& ini, const QString& key, qint64 fallback, qint64 min, qint64 max) {
    const QString text = ini.value(key).toString().trimmed();
    if (text.isEmpty()) {
        return fallback;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max) {
        badValue(sectionKey(ini, key), text);
    }
    return value;
}

// The narrowing cannot lose anything, since the fallback and both bounds are already int.
int readNumber(const QSettings& ini, const QString& key, int fallback, int min, int max) {
    return int(readLong(ini, key, fallback, min, max));
}

// Blank means false, but an unknown word such as `maybe` throws rather than choosing a side.
bool readFlag(const QSettings& ini, const QString& key) {
    const QString text = ini.value(key).toString().trimmed().toLower();
    if (text.isEmpty() || text == u"0" || text == u"false" || text == u"no") {
        return false;
    }
    if (text == u"1" || text == u"true" || text == u"yes" || text == u"si" || text == u"sí") {
        return true;
    }
    badValue(sectionKey(ini, key), text);
}
} // namespace

ServeSettings ServeSettings::load(const QString& iniFile) {
    // QSettings treats a missing file as an empty one, which would start a service on defaults
    // alone, so absence is caught here.
    if (!QFileInfo::exists(iniFile)) {
        throw Exception(QStringLiteral("No existe el archivo de configuración %1").arg(iniFile));
    }
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Server"));
    const QDir base = QFileInfo(iniFile).absoluteDir();
    // Blank has to stay empty: resolving it would give the folder itself, and isTls() would then
    // see a certificate name.
    auto path = [&](const QString& key) {
        const QString text = ini.value(key).toString().trimmed();
        return text.isEmpty() ? QString() : QDir::cleanPath(base.absoluteFilePath(text));
    };

    ServeSettings s;
    const QString listen = ini.value(QStringLiteral("Listen")).toString().trimmed();
    if (!listen.isEmpty()) {
        // Anything but `*` or `any` must be a literal IP address; a host name such as `localhost`
        // is rejected.
        if (listen == u"*" || listen.compare(u"any", Qt::CaseInsensitive) == 0) {
            s.listenAddress = QHostAddress(QHostAddress::Any);
        } else if (!s.listenAddress.setAddress(listen)) {
            badValue(sectionKey(ini, QStringLiteral("Listen")), listen);
        }
    }
    // Zero is allowed here, and the range makes the cast to quint16 exact.
    s.port = quint16(readNumber(ini, QStringLiteral("Port"), kDefaultPort, 0, 65535));
    s.certificateFile = path(QStringLiteral("Certificate"));
    s.privateKeyFile = path(QStringLiteral("PrivateKey"));
    s.allowPlainNonLoopback = readFlag(ini, QStringLiteral("AllowPlainNonLoopback"));
    // The upper bound is one week, 604800 seconds; even as milliseconds, 604800000, it fits an
    // int.
    s.idleTimeoutSeconds =
        readNumber(ini, QStringLiteral("IdleTimeout"), s.idleTimeoutSeconds, 1, 7 * 86400);
    s.requestTimeoutSeconds =
        readNumber(ini, QStringLiteral("RequestTimeout"), s.requestTimeoutSeconds, 1, 86400);
    s.maxSessions = readNumber(ini, QStringLiteral("MaxSessions"), s.maxSessions, 1, 10000);
    s.maxSessionsPerUser =
        readNumber(ini, QStringLiteral("MaxSessionsPerUser"), s.maxSessionsPerUser, 1, 10000);
    s.maxPendingLogins =
        readNumber(ini, QStringLiteral("MaxPendingLogins"), s.maxPendingLogins, 1, 10000);
    s.maxPendingPerAddress =
        readNumber(ini, QStringLiteral("MaxPendingPerAddress"), s.maxPendingPerAddress, 1, 10000);
    s.loginTimeoutSeconds =
        readNumber(ini, QStringLiteral("LoginTimeout"), s.loginTimeoutSeconds, 1, 3600);
    s.loginFrameBytes = readNumber(ini, QStringLiteral("LoginFrameBytes"), s.loginFrameBytes, 1024,
                                   16 * 1024 * 1024);
    s.statementTimeoutSeconds = readNumber(ini, QStringLiteral("StatementTimeout"),
                                           s.statementTimeoutSeconds, 1, 7 * 86400);
    s.stopTimeoutSeconds =
        readNumber(ini, QStringLiteral("StopTimeout"), s.stopTimeoutSeconds, 1, 3600);
    // Groups nest in QSettings, so without this the next one would read `Server/Login`.
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Login"));
    LoginThrottleSettings& t = s.login;
    t.failureDelayMs =
        readNumber(ini, QStringLiteral("FailureDelayMs"), t.failureDelayMs, 0, 600000);
    // The delay read just above is the lower bound and also lifts the fallback, so the maximum is
    // never below it. With FailureDelayMs=5000, an absent maximum is at least 5000 and a written
    // 1000 throws; the order of the two reads matters.
    t.maxFailureDelayMs =
        readNumber(ini, QStringLiteral("MaxFailureDelayMs"),
                   std::max(t.maxFailureDelayMs, t.failureDelayMs), t.failureDelayMs, 600000);
    t.failuresPerConnection =
        readNumber(ini, QStringLiteral("FailuresPerConnection"), t.failuresPerConnection, 1, 1000);
    t.failuresPerUser =
        readNumber(ini, QStringLiteral("FailuresPerUser"), t.failuresPerUser, 1, 100000);
    t.failuresPerAddress =
        readNumber(ini, QStringLiteral("FailuresPerAddress"), t.failuresPerAddress, 1, 100000);
    t.failureWindowSeconds =
        readNumber(ini, QStringLiteral("FailureWindow"), t.failureWindowSeconds, 1, 7 * 86400);
    t.lockoutSeconds = readNumber(ini, QStringLiteral("Lockout"), t.lockoutSeconds, 0, 7 * 86400);
    PasswordHashSettings& h = s.passwordHashing;
    h.opsLimit = quint64(readLong(ini, QStringLiteral("HashPasses"), qint64(h.opsLimit), 1, 64));
    // The upper bound, 4194304 KiB, is 4 GiB.
    h.memoryKiB = quint64(
        readLong(ini, QStringLiteral("HashMemoryKiB"), qint64(h.memoryKiB), 8, 4 * 1024 * 1024));
    h.maxConcurrentChecks =
        readNumber(ini, QStringLiteral("ConcurrentChecks"), h.maxConcurrentChecks, 0, 4096);
    h.maxWaitingChecks =
        readNumber(ini, QStringLiteral("WaitingChecks"), h.maxWaitingChecks, 0, 100000);
    // The file gives seconds and the field holds milliseconds: 10 is stored as 10000. The default
    // makes the round trip too, so one that is not a whole number of seconds would be rounded
    // down.
    h.queueTimeoutMs =
        readNumber(ini, QStringLiteral("CheckQueueTimeout"), h.queueTimeoutMs / 1000, 1, 3600) *
        1000;
    return s;
}

void ServeSettings::validate() const {
    // True when exactly one of the two names is set; both or neither passes.
    if (certificateFile.isEmpty() != privateKeyFile.isEmpty()) {
        throw Exception(QStringLiteral("TLS necesita a la vez [Server] Certificate y PrivateKey"));
    }
    // Plain connections are accepted on a loopback address without further ado. `Listen=*` is not
    // loopback, so without TLS it needs the explicit flag.
    if (!isTls() && !listenAddress.isLoopback() && !allowPlainNonLoopback) {
        throw Exception(QStringLiteral("El servidor no escucha en %1 sin TLS: configure "
                                       "[Server] Certificate y PrivateKey, o permita "
                                       "expresamente AllowPlainNonLoopback=true")
                            .arg(listenAddress.toString()));
    }
}

} // namespace tarvik::appserver::net
