#include "appserver/net/RemoteSettings.h"
#include "appserver/net/ServeSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::appserver::net {
namespace {

QString writeIni(const QTemporaryDir& dir, const QByteArray& text) {
    const QString name = dir.filePath(QStringLiteral("appserver.ini"));
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return name;
}

QString failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

TEST(ServeSettings, DefaultsListenOnLoopbackWithoutTls) {
    QTemporaryDir dir;
    const ServeSettings s = ServeSettings::load(writeIni(dir, "[Database]\nEngine=SQLITE\n"));
    EXPECT_EQ(s.listenAddress, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(s.port, kDefaultPort);
    EXPECT_FALSE(s.isTls());
    EXPECT_EQ(s.maxSessions, 100);
    EXPECT_NO_THROW(s.validate());
}

TEST(ServeSettings, ReadsEveryKeyWithFilesBesideTheSettings) {
    QTemporaryDir dir;
    const ServeSettings s = ServeSettings::load(
        writeIni(dir, "[Server]\nListen=0.0.0.0\nPort=9000\nCertificate=tls/cert.pem\n"
                      "PrivateKey=tls/key.pem\nIdleTimeout=30\nRequestTimeout=5\n"
                      "MaxSessions=7\n"));
    EXPECT_EQ(s.listenAddress, QHostAddress(QStringLiteral("0.0.0.0")));
    EXPECT_EQ(s.port, 9000);
    EXPECT_EQ(s.certificateFile, dir.filePath(QStringLiteral("tls/cert.pem")));
    EXPECT_EQ(s.privateKeyFile, dir.filePath(QStringLiteral("tls/key.pem")));
    EXPECT_EQ(s.idleTimeoutSeconds, 30);
    EXPECT_EQ(s.requestTimeoutSeconds, 5);
    EXPECT_EQ(s.maxSessions, 7);
    EXPECT_NO_THROW(s.validate());
}

TEST(ServeSettings, RefusesWhatItMustNotRunWith) {
    QTemporaryDir dir;
    struct Case {
        QByteArray ini;
        QString message;
    };
    const std::vector<Case> cases{
        {"[Server]\nListen=0.0.0.0\n",
         QStringLiteral("El servidor no escucha en 0.0.0.0 sin TLS: configure [Server] "
                        "Certificate y PrivateKey, o permita expresamente "
                        "AllowPlainNonLoopback=true")},
        {"[Server]\nCertificate=c.pem\n",
         QStringLiteral("TLS necesita a la vez [Server] Certificate y PrivateKey")},
        {"[Server]\nPort=70000\n",
         QStringLiteral("Valor no válido en [Server] Port del archivo de configuración: "
                        "'70000'")},
        {"[Server]\nListen=servidor\n",
         QStringLiteral("Valor no válido en [Server] Listen del archivo de configuración: "
                        "'servidor'")},
        {"[Server]\nAllowPlainNonLoopback=quizas\n",
         QStringLiteral("Valor no válido en [Server] AllowPlainNonLoopback del archivo de "
                        "configuración: 'quizas'")},
    };
    for (const Case& c : cases) {
        const QString file = writeIni(dir, c.ini);
        EXPECT_EQ(failure([&] { ServeSettings::load(file).validate(); }), c.message)
            << c.ini.data();
    }
    const ServeSettings allowed = ServeSettings::load(
        writeIni(dir, "[Server]\nListen=0.0.0.0\nAllowPlainNonLoopback=true\n"));
    EXPECT_NO_THROW(allowed.validate());
}

TEST(RemoteSettings, ReadsPortAndTrust) {
    QTemporaryDir dir;
    const RemoteSettings s = RemoteSettings::load(
        writeIni(dir, "[AppServer]\nPort=9100\nTls=true\nCaCertificates=ca.pem\n"));
    EXPECT_EQ(s.port, 9100);
    EXPECT_TRUE(s.tls);
    EXPECT_EQ(s.caCertificatesFile, dir.filePath(QStringLiteral("ca.pem")));
    const RemoteSettings none = RemoteSettings::load(dir.filePath(QStringLiteral("nada.ini")));
    EXPECT_EQ(none.port, kDefaultPort);
    EXPECT_FALSE(none.tls);
}

} // namespace
} // namespace tarvik::appserver::net
