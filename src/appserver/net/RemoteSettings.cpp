/*
 * Turns the [AppServer] group of an INI file into a RemoteSettings that starts from its member
 * defaults, so whatever the file leaves out keeps its default. Numbers go through one
 * range-checked reader, which throws on bad text.
 */
#include "RemoteSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tarvik::appserver::net {

namespace {
// Blank text counts as absent. Both bounds are inclusive: for Port, 65535 is accepted while 0 and
// 70000 throw.
int readNumber(const QSettings& ini, const QString& key, int fallback, int min, int max) {
    const QString text = ini.value(key).toString().trimmed();
    if (text.isEmpty()) {
        return fallback;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max) {
        throw Exception(
            QStringLiteral("Valor no válido en [AppServer] %1 del archivo de configuración: '%2'")
                .arg(key, text));
    }
    return value;
}
} // namespace

RemoteSettings RemoteSettings::load(const QString& iniFile) {
    RemoteSettings s;
    if (!QFileInfo::exists(iniFile)) {
        return s;
    }
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("AppServer"));
    s.port = quint16(readNumber(ini, QStringLiteral("Port"), kDefaultPort, 1, 65535));
    const QString tls = ini.value(QStringLiteral("Tls")).toString().trimmed().toLower();
    s.tls = tls == u"1" || tls == u"true" || tls == u"yes" || tls == u"si" || tls == u"sí";
    const QString ca = ini.value(QStringLiteral("CaCertificates")).toString().trimmed();
    if (!ca.isEmpty()) {
        // For /etc/tv/app.ini, the value `certs/../ca.pem` becomes /etc/tv/ca.pem whatever the
        // working directory; an absolute name keeps its own folder.
        s.caCertificatesFile =
            QDir::cleanPath(QFileInfo(iniFile).absoluteDir().absoluteFilePath(ca));
    }
    s.connectTimeoutSeconds =
        readNumber(ini, QStringLiteral("ConnectTimeout"), s.connectTimeoutSeconds, 1, 3600);
    s.callTimeoutSeconds =
        readNumber(ini, QStringLiteral("CallTimeout"), s.callTimeoutSeconds, 1, 86400);
    return s;
}

} // namespace tarvik::appserver::net
