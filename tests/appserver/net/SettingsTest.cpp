/*
 * Checks how server and client settings are read from ini text, by writing small files into a
 * temporary folder, loading them and comparing the resulting fields. writeIni makes the file and
 * returns the path for load(), while failure() turns a thrown Exception into its message, so
 * refusals are compared word for word. One table of refusals runs load() followed by validate(),
 * the other load() alone. No state passes between tests: the folders are local objects and vanish
 * with their files.
 */
#include "appserver/net/RemoteSettings.h"
#include "appserver/net/ServeSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::appserver::net {
namespace {

// Uses the same file name on each call, so a second call with the same folder replaces the earlier
// settings. The local QFile closes when it goes out of scope, which puts the text on disk before
// the caller hands the path to load(). EXPECT is used because the fatal ASSERT form compiles only
// in functions that return void.
QString writeIni(const QTemporaryDir& dir, const QByteArray& text) {
    const QString name = dir.filePath(QStringLiteral("appserver.ini"));
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return name;
}

// Gives an empty string when f throws nothing, so a refusal that does not happen shows up as a
// mismatch with the expected message. Exceptions outside the Exception family are not caught here
// and reach GoogleTest, which fails the test.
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
    // The file has no [Server] section at all, so the values checked below come from the defaults.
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
    // A relative name is resolved against the folder of the ini file, not the working directory of
    // the process.
    EXPECT_EQ(s.certificateFile, dir.filePath(QStringLiteral("tls/cert.pem")));
    EXPECT_EQ(s.privateKeyFile, dir.filePath(QStringLiteral("tls/key.pem")));
    EXPECT_EQ(s.idleTimeoutSeconds, 30);
    EXPECT_EQ(s.requestTimeoutSeconds, 5);
    EXPECT_EQ(s.maxSessions, 7);
    // Neither PEM file was created, so validate() is expected to accept the pair of names without
    // the files being there.
    EXPECT_NO_THROW(s.validate());
}

TEST(ServeSettings, RefusesWhatItMustNotRunWith) {
    QTemporaryDir dir;
    struct Case {
        QByteArray ini;
        QString message;
    };
    // Two kinds of refusal: a value that is unusable by itself (70000 is above 65535, the highest
    // TCP port) is quoted as it stands in the file, while a bad combination of keys is answered
    // with the keys to set.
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
        // The table does not say which of the two calls refuses; whichever throws first supplies
        // the message. The ini text is printed on a mismatch to show which row failed.
        EXPECT_EQ(failure([&] { ServeSettings::load(file).validate(); }), c.message)
            << c.ini.data();
    }
    // Same address as the first refused row: the explicit permission alone makes the difference.
    const ServeSettings allowed = ServeSettings::load(
        writeIni(dir, "[Server]\nListen=0.0.0.0\nAllowPlainNonLoopback=true\n"));
    EXPECT_NO_THROW(allowed.validate());
}

TEST(ServeSettings, ReadsTheLimitsOfConnectionsLoginsAndCalls) {
    QTemporaryDir dir;
    const ServeSettings s = ServeSettings::load(
        writeIni(dir, "[Server]\nMaxPendingLogins=30\nMaxPendingPerAddress=4\nLoginTimeout=3\n"
                      "LoginFrameBytes=4096\nStatementTimeout=20\nStopTimeout=2\n"
                      "[Login]\nFailureDelayMs=50\nMaxFailureDelayMs=900\nFailuresPerConnection=2\n"
                      "FailuresPerUser=7\nFailuresPerAddress=40\nFailureWindow=60\nLockout=120\n"
                      "HashPasses=3\nHashMemoryKiB=32768\nConcurrentChecks=2\nWaitingChecks=9\n"
                      "CheckQueueTimeout=4\n"));
    EXPECT_EQ(s.maxPendingLogins, 30);
    EXPECT_EQ(s.maxPendingPerAddress, 4);
    EXPECT_EQ(s.loginTimeoutSeconds, 3);
    EXPECT_EQ(s.loginFrameBytes, 4096);
    EXPECT_EQ(s.statementTimeoutSeconds, 20);
    EXPECT_EQ(s.stopTimeoutSeconds, 2);
    EXPECT_EQ(s.login.failureDelayMs, 50);
    EXPECT_EQ(s.login.maxFailureDelayMs, 900);
    EXPECT_EQ(s.login.failuresPerConnection, 2);
    EXPECT_EQ(s.login.failuresPerUser, 7);
    EXPECT_EQ(s.login.failuresPerAddress, 40);
    EXPECT_EQ(s.login.failureWindowSeconds, 60);
    EXPECT_EQ(s.login.lockoutSeconds, 120);
    EXPECT_EQ(s.passwordHashing.opsLimit, 3u);
    EXPECT_EQ(s.passwordHashing.memoryKiB, 32768u);
    EXPECT_EQ(s.passwordHashing.maxConcurrentChecks, 2);
    EXPECT_EQ(s.passwordHashing.maxWaitingChecks, 9);
    // The key is given in seconds but the field holds milliseconds, so 4 becomes 4000. The
    // timeouts checked above keep the number from the file.
    EXPECT_EQ(s.passwordHashing.queueTimeoutMs, 4000);
}

TEST(ServeSettings, TheDefaultsAreTodaysHashAndSafeLimits) {
    QTemporaryDir dir;
    const ServeSettings s = ServeSettings::load(writeIni(dir, "[Server]\n"));
    EXPECT_EQ(s.passwordHashing.opsLimit, 2u);      // libsodium's interactive level
    EXPECT_EQ(s.passwordHashing.memoryKiB, 65536u); // 64 MiB
    EXPECT_EQ(s.loginFrameBytes, 65536);
    EXPECT_EQ(s.loginTimeoutSeconds, 10);
}

TEST(ServeSettings, RefusesLimitsOutOfRange) {
    struct Case {
        QByteArray ini;
        QString message;
    };
    // Besides numbers out of range and text that is no number, one row has two keys that
    // contradict each other: a maximum delay of 50 lies below the delay of 100, and the message
    // must name the maximum.
    const std::vector<Case> cases{
        {"[Server]\nLoginFrameBytes=10\n",
         QStringLiteral("Valor no válido en [Server] LoginFrameBytes del archivo de "
                        "configuración: '10'")},
        {"[Login]\nHashMemoryKiB=mucho\n",
         QStringLiteral("Valor no válido en [Login] HashMemoryKiB del archivo de "
                        "configuración: 'mucho'")},
        {"[Login]\nFailureDelayMs=100\nMaxFailureDelayMs=50\n",
         QStringLiteral("Valor no válido en [Login] MaxFailureDelayMs del archivo de "
                        "configuración: '50'")},
        {"[Server]\nStatementTimeout=0\n",
         QStringLiteral("Valor no válido en [Server] StatementTimeout del archivo de "
                        "configuración: '0'")},
    };
    for (const Case& c : cases) {
        // A folder each: settings files read in the same second may be taken from a cache.
        QTemporaryDir dir;
        const QString file = writeIni(dir, c.ini);
        // Without validate() here, these limits have to be refused while the file is being read.
        EXPECT_EQ(failure([&] { ServeSettings::load(file); }), c.message) << c.ini.data();
    }
}

TEST(RemoteSettings, ReadsPortAndTrust) {
    QTemporaryDir dir;
    const RemoteSettings s = RemoteSettings::load(
        writeIni(dir, "[AppServer]\nPort=9100\nTls=true\nCaCertificates=ca.pem\n"));
    EXPECT_EQ(s.port, 9100);
    EXPECT_TRUE(s.tls);
    EXPECT_EQ(s.caCertificatesFile, dir.filePath(QStringLiteral("ca.pem")));
    // This file is never written: a missing settings file has to yield the defaults instead of an
    // error.
    const RemoteSettings none = RemoteSettings::load(dir.filePath(QStringLiteral("nada.ini")));
    EXPECT_EQ(none.port, kDefaultPort);
    EXPECT_FALSE(none.tls);
}

} // namespace
} // namespace tarvik::appserver::net
