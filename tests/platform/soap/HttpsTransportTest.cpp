// The SOAP client over HTTPS against a real TLS server on loopback, with a certificate
// authority made for the test run by openssl: a valid certificate passes, a wrong host name
// and an unknown authority are refused with the transport's message.
#include "platform/soap/CurlTransport.h"
#include "platform/soap/THTTPRIO.h"

#include "SoapTestPeer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace tarvik::soap {
namespace {

// Runs openssl; false (with its output in the failure) when it fails.
::testing::AssertionResult openssl(const QString& folder, const QStringList& arguments) {
    // The working directory lets callers pass bare names such as ca.key. Merged channels put
    // openssl's error output into readAll, so it reaches the failure text.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // Gives up after 60 seconds, and also fails here when openssl cannot be started.
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
        return ::testing::AssertionFailure() << "openssl " << arguments.join(u' ').toStdString()
                                             << ": " << process.readAll().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// A certificate authority and the certificates it signs, in a folder of the test.
class TestAuthority {
public:
    // Makes a self-signed root, ca.pem with ca.key, valid for one day. The -nodes option leaves
    // the key unencrypted, so openssl does not stop to ask for a passphrase. m_dir already exists
    // when this body runs, as members are initialized first. A failed expectation is recorded and
    // the object is still constructed.
    explicit TestAuthority(QString name) : m_name(std::move(name)) {
        EXPECT_TRUE(
            openssl(m_dir.path(),
                    {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                     QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                     QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=") + m_name,
                     QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                     QStringLiteral("ca.pem")}));
    }

    // The file lives as long as this object, because QTemporaryDir removes its folder on
    // destruction.
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }

    // A server certificate for `subjectAltName` ("IP:127.0.0.1"); returns the base path of
    // <name>.pem and <name>.key.
    QString issue(const QString& name, const QString& subjectAltName) {
        // Signing a request with x509 does not take over extensions from it by default, so the
        // address is supplied at signing time through this file.
        const QString extensions = m_dir.filePath(name + QStringLiteral(".ext"));
        QFile file(extensions);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("subjectAltName=" + subjectAltName.toLatin1() + "\n");
        // Closing flushes the line to disk before openssl reads it.
        file.close();
        // Creates the server's key and signing request. The common name is just the label, such as
        // "valido", and matches no host; the address is carried by the subjectAltName.
        EXPECT_TRUE(openssl(m_dir.path(), {QStringLiteral("req"), QStringLiteral("-newkey"),
                                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                                           QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                                           QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                           QStringLiteral("-out"), name + QStringLiteral(".csr")}));
        // Signs the request with this authority's key. The -CAcreateserial option makes the serial
        // number file if there is none yet.
        EXPECT_TRUE(openssl(
            m_dir.path(),
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
             name + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
             QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
             QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-extfile"), extensions,
             QStringLiteral("-out"), name + QStringLiteral(".pem")}));
        return m_dir.filePath(name);
    }

private:
    QString m_name;
    QTemporaryDir m_dir;
};

// A TLS server on loopback answering every POST with one SOAP reply.
class TlsPeer {
public:
    // The temporary byte arrays last until the SSLServer constructor returns, which is where the
    // two files are read. A certificate or key that does not load shows up in isValid, which the
    // tests assert before calling.
    explicit TlsPeer(const QString& certificate)
        : m_server((certificate + QStringLiteral(".pem")).toLocal8Bit().constData(),
                   (certificate + QStringLiteral(".key")).toLocal8Bit().constData()) {
        m_server.Post("/svc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                soaptest::envelope("<R xmlns='urn:x'><Texto>seguro</Texto></R>").toStdString(),
                "text/xml; charset=utf-8");
        });
        // The system picks a free port. Binding happens before the thread starts, so m_port is set
        // by the time url is used and parallel runs do not collide.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits for the accept loop, so that a test can connect at once and the destructor's stop
        // finds a running server.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Stopping makes listen_after_bind return, which lets join finish. The join is required:
    // destroying a std::thread that is still joinable ends the program.
    ~TlsPeer() {
        m_server.stop();
        m_thread.join();
    }
    bool isValid() const { return m_server.is_valid(); }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/svc").arg(m_port); }

private:
    httplib::SSLServer m_server;
    std::thread m_thread;
    int m_port = 0;
};

// GoogleTest builds a new fixture for each test, so every test generates its own trusted
// authority.
class HttpsTransportTest : public ::testing::Test {
protected:
    // The text of the reply, or the transport's message.
    QString call(const QString& url) {
        THTTPRIO rio(std::make_shared<CurlTransport>(trusted.caFile()));
        rio.setUrl(url);
        try {
            const SoapReply reply = rio.invoke({QStringLiteral("urn:x/Op"),
                                                [](QXmlStreamWriter& w) {
                                                    writeTextElement(w, QStringLiteral("Op"), {},
                                                                     QStringLiteral("urn:x"));
                                                },
                                                {}});
            // The prefixes let one string carry either outcome: "reply seguro" for the text served
            // by TlsPeer, "refused ..." for a transport error. Other exceptions pass through and
            // fail the test.
            return QStringLiteral("reply ") + reply.body->child(u"Texto")->text;
        } catch (const ETransportError& e) {
            return QStringLiteral("refused ") + e.message();
        }
    }

    TestAuthority trusted{QStringLiteral("Tarvik CA de prueba")};
};

TEST_F(HttpsTransportTest, AValidCertificatePasses) {
    TlsPeer peer(trusted.issue(QStringLiteral("valido"), QStringLiteral("IP:127.0.0.1")));
    ASSERT_TRUE(peer.isValid());
    EXPECT_EQ(call(peer.url()), u"reply seguro");
}

TEST_F(HttpsTransportTest, AWrongHostNameIsRefused) {
    // Signed by the trusted authority, so the host name is the only thing wrong: the certificate
    // names otro.example and the client connects to 127.0.0.1.
    TlsPeer peer(trusted.issue(QStringLiteral("otro"), QStringLiteral("DNS:otro.example")));
    ASSERT_TRUE(peer.isValid());
    const QString result = call(peer.url());
    // This beginning ends in libcurl's general text for a failed peer verification and is the same
    // for an unknown authority.
    EXPECT_TRUE(result.startsWith(QStringLiteral("refused Error de comunicación con %1: SSL peer "
                                                 "certificate or SSH remote key was not OK")
                                      .arg(peer.url())))
        << result.toStdString();
    EXPECT_TRUE(result.contains(u"127.0.0.1")) << result.toStdString();
}

TEST_F(HttpsTransportTest, AnUnknownAuthorityIsRefused) {
    // Has its own temporary folder, so its ca.pem does not overwrite the trusted one.
    TestAuthority stranger(QStringLiteral("CA desconocida"));
    // The address matches this time, which leaves the signer as the only reason to refuse.
    TlsPeer peer(stranger.issue(QStringLiteral("ajeno"), QStringLiteral("IP:127.0.0.1")));
    ASSERT_TRUE(peer.isValid());
    const QString result = call(peer.url());
    EXPECT_TRUE(result.startsWith(QStringLiteral("refused Error de comunicación con %1: SSL peer "
                                                 "certificate or SSH remote key was not OK")
                                      .arg(peer.url())))
        << result.toStdString();
    // OpenSSL's wording for a chain whose issuer is not among the trusted certificates; it tells
    // this refusal from a host name mismatch.
    EXPECT_TRUE(result.contains(u"local issuer certificate")) << result.toStdString();
}

} // namespace
} // namespace tarvik::soap
