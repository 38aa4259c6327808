#include "ServeSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tarvik::appserver::net {

namespace {
[[noreturn]] void badValue(const QString& key, const QString& value) {
    throw Exception(
        QStringLiteral("Valor no válido en [Server] %1 del archivo de configuración: '%2'")
            .arg(key, value));
}

int readNumber(const QSettings& ini, const QString& key, int fallback, int min, int max) {
    const QString text = ini.value(key).toString().trimmed();
    if (text.isEmpty()) {
        return fallback;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max) {
        badValue(key, text);
    }
    return value;
}

bool readFlag(const QSettings& ini, const QString& key) {
    const QString text = ini.value(key).toString().trimmed().toLower();
    if (text.isEmpty() || text == u"0" || text == u"false" || text == u"no") {
        return false;
    }
    if (text == u"1" || text == u"true" || text == u"yes" || text == u"si" || text == u"sí") {
        return true;
    }
    badValue(key, text);
}
} // namespace

ServeSettings ServeSettings::load(const QString& iniFile) {
    if (!QFileInfo::exists(iniFile)) {
        throw Exception(QStringLiteral("No existe el archivo de configuración %1").arg(iniFile));
    }
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Server"));
    const QDir base = QFileInfo(iniFile).absoluteDir();
    auto path = [&](const QString& key) {
        const QString text = ini.value(key).toString().trimmed();
        return text.isEmpty() ? QString() : QDir::cleanPath(base.absoluteFilePath(text));
    };

    ServeSettings s;
    const QString listen = ini.value(QStringLiteral("Listen")).toString().trimmed();
    if (!listen.isEmpty()) {
        if (listen == u"*" || listen.compare(u"any", Qt::CaseInsensitive) == 0) {
            s.listenAddress = QHostAddress(QHostAddress::Any);
        } else if (!s.listenAddress.setAddress(listen)) {
            badValue(QStringLiteral("Listen"), listen);
        }
    }
    s.port = quint16(readNumber(ini, QStringLiteral("Port"), kDefaultPort, 0, 65535));
    s.certificateFile = path(QStringLiteral("Certificate"));
    s.privateKeyFile = path(QStringLiteral("PrivateKey"));
    s.allowPlainNonLoopback = readFlag(ini, QStringLiteral("AllowPlainNonLoopback"));
    s.idleTimeoutSeconds =
        readNumber(ini, QStringLiteral("IdleTimeout"), s.idleTimeoutSeconds, 1, 7 * 86400);
    s.requestTimeoutSeconds =
        readNumber(ini, QStringLiteral("RequestTimeout"), s.requestTimeoutSeconds, 1, 86400);
    s.maxSessions = readNumber(ini, QStringLiteral("MaxSessions"), s.maxSessions, 1, 10000);
    return s;
}

void ServeSettings::validate() const {
    if (certificateFile.isEmpty() != privateKeyFile.isEmpty()) {
        throw Exception(QStringLiteral("TLS necesita a la vez [Server] Certificate y PrivateKey"));
    }
    if (!isTls() && !listenAddress.isLoopback() && !allowPlainNonLoopback) {
        throw Exception(QStringLiteral("El servidor no escucha en %1 sin TLS: configure "
                                       "[Server] Certificate y PrivateKey, o permita "
                                       "expresamente AllowPlainNonLoopback=true")
                            .arg(listenAddress.toString()));
    }
}

} // namespace tarvik::appserver::net
