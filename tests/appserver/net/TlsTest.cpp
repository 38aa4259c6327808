/*
 * Runs the server with a freshly made certificate and checks who can reach it over TLS. The
 * fixture creates key and certificate with the openssl program, starts a DaemonThread on them, and
 * hands out client settings that trust the certificate or do not. The first tests connect through
 * RemoteAppServer; the parameterised ones use openssl s_client to offer one protocol or cipher at
 * a time. The openssl program must therefore be on the path.
 */
#include "DaemonFixture.h"
#include "StubAppServer.h"

#include "appserver/net/RemoteAppServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::appserver::net::test {
namespace {

// A self-signed certificate for localhost, made for this run only.
class TlsTest : public ::testing::Test {
protected:
    // The order matters: the certificate files must exist before the daemon is started with their
    // names. A failed ASSERT leaves SetUp early, and GoogleTest then skips the test body, so no
    // test runs against a missing daemon.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QProcess openssl;
        // The -nodes option leaves the key without a passphrase, which nobody could type here. The
        // alternative names cover both localhost and 127.0.0.1.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), path("key.pem"), QStringLiteral("-out"),
                       path("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                       QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        ASSERT_TRUE(openssl.waitForFinished(120000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        ServeSettings settings = loopbackSettings();
        settings.certificateFile = path("cert.pem");
        settings.privateKeyFile = path("key.pem");
        m_daemon = std::make_unique<DaemonThread>(
            settings, [db = m_db] { return std::make_unique<StubAppServer>(db); });
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The certificate is self-signed, so it serves as its own authority: naming it as the CA file
    // is enough to trust the server. Without it TLS stays on, but nothing vouches for the
    // certificate.
    RemoteSettings client(bool trust) const {
        RemoteSettings s;
        s.port = m_daemon->port();
        s.tls = true;
        if (trust) {
            s.caCertificatesFile = path("cert.pem");
        }
        return s;
    }

    // Members are destroyed in reverse order, so m_daemon, declared last, goes first, while the
    // certificate folder and the database still exist.
    QTemporaryDir m_dir;
    std::shared_ptr<StubDatabase> m_db = std::make_shared<StubDatabase>();
    std::unique_ptr<DaemonThread> m_daemon;
};

TEST_F(TlsTest, ATrustedServerServesOverTls) {
    RemoteAppServer server(QStringLiteral("localhost"), client(true));
    // The login parameters are a list inside the first argument, with the password at index 2. The
    // two empty arguments are the places where the stub puts its answers.
    QVariantList args{QVariantList{{}, {}, QStringLiteral("clave")}, {}, {}};
    EXPECT_EQ(server.invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    EXPECT_EQ(server.AS_GetProviderNames().size(), 2);
}

TEST_F(TlsTest, AnUntrustedCertificateIsRefusedByTheClient) {
    try {
        // The constructor itself connects, so the refusal has to be thrown here, before any call
        // is made.
        RemoteAppServer server(QStringLiteral("localhost"), client(false));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("No se pudo conectar con el servidor de aplicaciones en "
                                 "localhost, puerto %1: The certificate is self-signed, and "
                                 "untrusted")
                      .arg(m_daemon->port()));
    }
}

TEST_F(TlsTest, APlainClientGetsNoSession) {
    RemoteSettings plain = client(false);
    plain.tls = false;
    plain.connectTimeoutSeconds = 30;
    EXPECT_THROW(RemoteAppServer(QStringLiteral("localhost"), plain), Exception);
    // Only the stub's constructor raises this counter, so 0 shows that no session object was
    // created for the plain connection.
    EXPECT_EQ(m_db->sessionsOpened, 0);
}

// What a standard TLS client gets offered: TLS 1.2 only with an ephemeral
// elliptic-curve key exchange and an authenticated cipher, TLS 1.3 as it comes.
struct SuiteCase {
    const char* name;
    QStringList clientArgs;
    bool accepted;
};

class TlsSuiteTest : public TlsTest, public ::testing::WithParamInterface<SuiteCase> {};

TEST_P(TlsSuiteTest, OnlyForwardSecretAuthenticatedSuitesAreAccepted) {
    QProcess client;
    client.start(QStringLiteral("openssl"),
                 QStringList{QStringLiteral("s_client"), QStringLiteral("-connect"),
                             QStringLiteral("127.0.0.1:%1").arg(m_daemon->port()),
                             QStringLiteral("-servername"), QStringLiteral("localhost")} +
                     GetParam().clientArgs);
    ASSERT_TRUE(client.waitForStarted());
    // s_client keeps the connection open while its input is open. Ending the input lets it quit
    // after the handshake instead of running into the time limit below.
    client.closeWriteChannel();
    ASSERT_TRUE(client.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(client.readAllStandardOutput());
    // A failed handshake may still print "Cipher is (NONE)", which contains the first text too, so
    // it has to be excluded explicitly. The self-signed certificate does no harm here, because
    // s_client by default reports verification errors and carries on.
    const bool negotiated =
        client.exitCode() == 0 && out.contains(u"Cipher is ") && !out.contains(u"Cipher is (NONE)");
    EXPECT_EQ(negotiated, GetParam().accepted)
        << out.toStdString() << client.readAllStandardError().toStdString();
}

// The refused suites each lack something different: the two without ECDHE or DHE in the name use
// RSA key exchange and have no forward secrecy, the CBC ones have it but no authenticated cipher,
// and the DHE one has both but over a finite field. The row names become part of the test names,
// so they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    OpenSslClient, TlsSuiteTest,
    ::testing::Values(
        SuiteCase{"Tls12EcdheAesGcm", {"-tls1_2", "-cipher", "ECDHE-RSA-AES128-GCM-SHA256"}, true},
        SuiteCase{
            "Tls12EcdheChaCha20", {"-tls1_2", "-cipher", "ECDHE-RSA-CHACHA20-POLY1305"}, true},
        SuiteCase{"Tls13", {"-tls1_3"}, true},
        SuiteCase{"Tls12RsaKeyExchange", {"-tls1_2", "-cipher", "AES256-SHA256"}, false},
        SuiteCase{"Tls12RsaKeyExchangeGcm", {"-tls1_2", "-cipher", "AES128-GCM-SHA256"}, false},
        SuiteCase{"Tls12EcdheCbc", {"-tls1_2", "-cipher", "ECDHE-RSA-AES128-SHA"}, false},
        SuiteCase{"Tls12EcdheCbcSha384", {"-tls1_2", "-cipher", "ECDHE-RSA-AES256-SHA384"}, false},
        SuiteCase{
            "Tls12FiniteFieldDhe", {"-tls1_2", "-cipher", "DHE-RSA-AES128-GCM-SHA256"}, false}),
    [](const ::testing::TestParamInfo<SuiteCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tarvik::appserver::net::test
