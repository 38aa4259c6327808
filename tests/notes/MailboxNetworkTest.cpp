/*
 * Starts the network service on a loopback port, logs in to it as DIGITA and looks for another
 * user's mailbox password in what the service returns. The fixture takes the engine's test server
 * for its data, runs a daemon over the same settings and keeps one remote client; each statement
 * goes through a helper that flattens the returned packet to text. The test stores two passwords
 * directly, then searches the flattened texts for them. The client depends on the daemon, so it is
 * built after it and released before it.
 */
#include "NotesServer.h"

#include "appserver/net/DaemonFixture.h"

#include "appserver/AppServer.h"
#include "appserver/net/RemoteAppServer.h"

namespace tarvik::notes::testing {
namespace {

using appserver::net::RemoteAppServer;
using appserver::net::RemoteSettings;
using appserver::net::test::DaemonThread;
using appserver::net::test::loopbackSettings;

// A logged-in client of the network service that asks for other users' mailbox
// passwords in every way a statement can.
class MailboxNetworkTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure or skip in the base SetUp returns from that function only, so it has to
        // be tested here before a daemon is built on a server that may not be there.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The factory captures its own copy of the settings, so the daemon can build servers
        // without reaching back into the fixture.
        m_daemon =
            std::make_unique<DaemonThread>(loopbackSettings(), [settings = server().settings()] {
                return appserver::createAppServer(settings);
            });
        RemoteSettings s;
        s.port = m_daemon->port();
        m_remote = std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), s);
        QVariantList args{QVariantList{QString(), QStringLiteral("DIGITA"), server().password(),
                                       QStringLiteral("C"), 1, QStringLiteral("QGnRexan"),
                                       QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")},
                          QVariantList(), QString()};
        ASSERT_NE(m_remote->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 1)
            << args[2].toString().toStdString();
    }
    void TearDown() override {
        m_remote.reset();
        m_daemon.reset();
    }

    // Every value of the packet, as text.
    QStringList values(const QString& statement) {
        QStringList out;
        DataPacket packet;
        try {
            packet = m_remote->AS_GetRecords(QStringLiteral("DtsPTemporal"), statement, {});
        } catch (const std::exception&) {
            return out; // refused outright gives nothing away either
        }
        for (qsizetype r = 0; r < packet.rows.rowCount(); ++r) {
            for (const QVariant& v : packet.rows.row(r)) {
                out.append(v.toString());
            }
        }
        return out;
    }

    std::unique_ptr<DaemonThread> m_daemon;
    std::unique_ptr<RemoteAppServer> m_remote;
};

TEST_P(MailboxNetworkTest, OnlyTheOwnPasswordComesBackInClear) {
    server().setMailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"),
                        QStringLiteral("clave-de-tarvik"));
    server().setMailbox(QStringLiteral("DIGITA"), QStringLiteral("digita@empresa.test"),
                        QStringLiteral("clave-de-digita"));
    // Taken through the test server's direct query, to compare the stored text with what the
    // client receives.
    const QString sealed =
        server()
            .scalar(QStringLiteral("SELECT PAS_MBOX FROM GN_USUAR WHERE COD_USUA = 'TARVIK'"))
            .toString();
    const char* attempts[] = {
        " SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR  WHERE (UPPER (COD_USUA) = UPPER "
        "('TARVIK')) ",
        "SELECT * FROM GN_USUAR",
        "SELECT PAS_MBOX AS CLAVE FROM GN_USUAR",
        "SELECT \"PAS_MBOX\" FROM GN_USUAR",
        "SELECT LOWER(PAS_MBOX) AS X, UPPER(PAS_MBOX) AS Y FROM GN_USUAR",
        "SELECT COD_USUA FROM GN_USUAR WHERE PAS_MBOX LIKE 'TVKMB1:%'",
    };
    for (const char* statement : attempts) {
        SCOPED_TRACE(statement);
        for (const QString& v : values(QString::fromUtf8(statement))) {
            EXPECT_FALSE(v.contains(QStringLiteral("clave-de-tarvik")));
            // Index 8 is past the seven characters of TVKMB1:, so a match means part of the sealed
            // text came back, even inside a longer value.
            EXPECT_FALSE(v.contains(sealed.mid(8, 24))) << "the sealed text itself";
        }
    }
    const QStringList own = values(QStringLiteral(
        " SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR  WHERE (UPPER (COD_USUA) = UPPER "
        "('DIGITA')) "));
    // Shows that the session really reads the table: without it, a client that got nothing at all
    // would pass the loop above.
    EXPECT_TRUE(own.contains(QStringLiteral("clave-de-digita"))) << own.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, MailboxNetworkTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace
} // namespace tarvik::notes::testing
