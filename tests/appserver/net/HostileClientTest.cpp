// The service as hostile peers on loopback use it: floods of connections that never log
// in, guessed passwords, oversized requests. Every loop is bounded and every wait has a
// time-out. Some floods come from 127.0.0.2 and 127.0.0.3, which reach the loopback
// listener like 127.0.0.1 but count as other addresses.
#include "DaemonFixture.h"
#include "StubAppServer.h"

#include "appserver/net/Protocol.h"
#include "appserver/net/RemoteAppServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace tarvik::appserver::net::test {
namespace {

const QString kNotLoggedIn = QStringLiteral("Debe iniciar sesión antes de usar el servidor");
const QHostAddress kFloodA(QStringLiteral("127.0.0.2"));
const QHostAddress kFloodB(QStringLiteral("127.0.0.3"));

int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

class HostileClientTest : public ::testing::Test {
protected:
    void startDaemon(ServeSettings settings) {
        m_daemon.reset();
        m_daemon = std::make_unique<DaemonThread>(
            std::move(settings), [db = m_db] { return std::make_unique<StubAppServer>(db); });
    }
    std::unique_ptr<RemoteAppServer> connect() const {
        RemoteSettings s;
        s.port = m_daemon->port();
        s.connectTimeoutSeconds = 20;
        return std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), s);
    }
    static int login(IAppServer& server, const QString& password, QVariantList* out = nullptr,
                     const QString& user = QStringLiteral("ana")) {
        QVariantList args{QVariantList{QStringLiteral("L"), user, password, QStringLiteral("U"), 1,
                                       QStringLiteral("GNREXAN"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("DCOM")},
                          QVariant(), QVariant()};
        const int result = server.invoke(QStringLiteral("ProgramLogin"), args).toInt();
        if (out != nullptr) {
            *out = args;
        }
        return result;
    }
    // A real user logs in and is served.
    void expectServed() const {
        auto user = connect();
        ASSERT_EQ(login(*user, QStringLiteral("clave")), 0);
        EXPECT_EQ(user->AS_GetProviderNames(), (QStringList{"Eco", "Tabla"}));
    }

    std::shared_ptr<StubDatabase> m_db = std::make_shared<StubDatabase>();
    std::unique_ptr<DaemonThread> m_daemon;
};

// Connections that are opened and left silent, from `from`.
std::vector<std::unique_ptr<QTcpSocket>> openSilent(quint16 port, const QHostAddress& from,
                                                    int count) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(from);
        s->connectToHost(QHostAddress::LocalHost, port);
        s->waitForConnected(5000);
        sockets.push_back(std::move(s));
    }
    return sockets;
}

TEST_F(HostileClientTest, ConnectionsWithoutALoginTakeNoSessionAndFewThreads) {
    ServeSettings settings = loopbackSettings();
    settings.maxSessions = 3;
    settings.maxPendingLogins = 20;
    settings.maxPendingPerAddress = 8;
    startDaemon(settings);
    const int threadsBefore = threadCount();

    const auto bare = openSilent(m_daemon->port(), kFloodA, 300);
    std::vector<std::unique_ptr<RawClient>> hellos;
    for (int i = 0; i < 100; ++i) {
        hellos.push_back(std::make_unique<RawClient>(m_daemon->port(), kFloodB));
        hellos.back()->sendHello();
    }
    QThread::msleep(300);
    // One thread for each connection the admission kept, not one per connection.
    // (Connections that gave way end within a tenth of a second; some may still be ending.)
    EXPECT_LE(threadCount() - threadsBefore, settings.maxPendingPerAddress * 2 + 24);
    EXPECT_LE(m_daemon->pendingCount(), settings.maxPendingPerAddress * 2);

    expectServed();
    expectServed();
    // No server object (no database session) for any connection without a login.
    std::lock_guard lock(m_db->mutex);
    EXPECT_EQ(m_db->sessionsOpened, 2);
}

TEST_F(HostileClientTest, AFloodFromTheUsersOwnAddressGivesWayToTheUser) {
    ServeSettings settings = loopbackSettings();
    settings.maxPendingLogins = 12;
    settings.maxPendingPerAddress = 6;
    startDaemon(settings);
    const auto flood = openSilent(m_daemon->port(), QHostAddress(QHostAddress::LocalHost), 40);
    // Once they have been silent for a while, the oldest make room for new connections.
    QThread::msleep(700);
    expectServed();
}

TEST_F(HostileClientTest, AConnectionPastTheLimitsIsToldWhyAtOnce) {
    ServeSettings settings = loopbackSettings();
    settings.maxPendingPerAddress = 1;
    settings.login.failureDelayMs = 5000;
    settings.login.maxFailureDelayMs = 5000;
    startDaemon(settings);
    // In the middle of its (delayed) failed login, it holds the address's one place and
    // cannot be made to give way.
    RawClient holder(m_daemon->port());
    holder.sendHello();
    ASSERT_FALSE(holder.readFrame().isEmpty());
    {
        WireWriter w;
        w.writeArrayHeader(3);
        w.writeInt(int(Op::Invoke));
        w.writeText(QStringLiteral("ProgramLogin"));
        writeList(w,
                  {QVariantList{QStringLiteral("L"), QStringLiteral("ana"), QStringLiteral("mala")},
                   QVariant(), QVariant()});
        holder.sendFrame(w.data());
    }
    QThread::msleep(200);
    QElapsedTimer timer;
    timer.start();
    try {
        connect();
        FAIL() << "no refusal";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("No se pudo conectar con el servidor de aplicaciones en "
                                 "127.0.0.1, puerto %1: El servidor de aplicaciones tiene "
                                 "demasiadas conexiones sin iniciar sesión; inténtelo más tarde")
                      .arg(m_daemon->port()));
    }
    EXPECT_LT(timer.elapsed(), 3000); // no time-out waited for
    EXPECT_EQ(m_daemon->refusedCount(), 1u);
}

TEST_F(HostileClientTest, HellosWithoutALoginDoNotFillTheSessions) {
    ServeSettings settings = loopbackSettings();
    settings.maxSessions = 2;
    startDaemon(settings);
    std::vector<std::unique_ptr<RawClient>> hellos;
    for (int i = 0; i < 6; ++i) {
        hellos.push_back(std::make_unique<RawClient>(m_daemon->port(), kFloodA));
        hellos.back()->sendHello();
        EXPECT_FALSE(hellos.back()->readFrame().isEmpty());
    }
    auto first = connect();
    ASSERT_EQ(login(*first, QStringLiteral("clave")), 0);
    auto second = connect();
    ASSERT_EQ(login(*second, QStringLiteral("clave")), 0);
    EXPECT_EQ(m_daemon->loggedInCount(), 2);
}

TEST_F(HostileClientTest, ASilentConnectionIsClosedAfterTheShortLoginTimeOut) {
    ServeSettings settings = loopbackSettings();
    settings.loginTimeoutSeconds = 1;
    startDaemon(settings);
    RawClient raw(m_daemon->port());
    raw.sendHello();
    EXPECT_FALSE(raw.readFrame().isEmpty());
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(raw.readFrame().isEmpty()); // closed by the server
    EXPECT_LT(timer.elapsed(), 5000);
    // Logged in, the long idle time-out holds.
    auto user = connect();
    ASSERT_EQ(login(*user, QStringLiteral("clave")), 0);
    QThread::msleep(1500);
    EXPECT_EQ(user->AS_GetProviderNames().size(), 2);
}

TEST_F(HostileClientTest, TheLoginReplyNeverCarriesThePassword) {
    startDaemon(loopbackSettings());
    for (const QString& password : {QStringLiteral("clave"), QStringLiteral("mala-7f3c9e")}) {
        RawClient raw(m_daemon->port());
        QByteArray reply;
        raw.login(password, QStringLiteral("ana"), &reply);
        ASSERT_FALSE(reply.isEmpty()) << password.toStdString();
        EXPECT_FALSE(reply.contains(password.toUtf8())) << password.toStdString();
        WireReader r(reply, WireLimits{});
        r.readArrayHeader();
        r.readInt();
        r.readValue();
        const QVariantList written = readList(r);
        ASSERT_EQ(written.size(), 3);
        EXPECT_FALSE(written[0].isValid()) << "the parameters came back";
    }
    // The caller keeps its own parameters; the answers arrive as before.
    auto user = connect();
    QVariantList args;
    ASSERT_EQ(login(*user, QStringLiteral("clave"), &args), 0);
    EXPECT_EQ(args[0].toList().value(2).toString(), QStringLiteral("clave"));
    EXPECT_EQ(args[1].toList().value(11).toString(), QStringLiteral("SSSSSSSSS"));
}

TEST_F(HostileClientTest, TheProtocolGivenBeforeTheLoginReachesTheSessionItOpens) {
    startDaemon(loopbackSettings());
    auto user = connect();
    QVariantList protocol{QStringLiteral("TCPIP"), QStringLiteral("servidor")};
    EXPECT_FALSE(user->invoke(QStringLiteral("Set_Appserver"), protocol).isValid());
    {
        std::lock_guard lock(m_db->mutex);
        EXPECT_EQ(m_db->sessionsOpened, 0); // nothing opened for it before the login
    }
    ASSERT_EQ(login(*user, QStringLiteral("clave")), 0);
    std::lock_guard lock(m_db->mutex);
    EXPECT_EQ(m_db->protocol, QStringLiteral("TCPIP"));
}

TEST_F(HostileClientTest, ABlockedUserGetsTheAnswerButNoSession) {
    startDaemon(loopbackSettings());
    auto blocked = connect();
    QVariantList args;
    EXPECT_EQ(login(*blocked, QStringLiteral("clave"), &args, QStringLiteral("bloqueado")), 0);
    EXPECT_TRUE(args[1].toList().value(4).toBool());
    EXPECT_EQ(args[1].toList().value(3).toString(),
              QStringLiteral("Usuario bloqueado por el administrador"));
    EXPECT_EQ(serverMessage([&] { blocked->AS_GetProviderNames(); }), kNotLoggedIn);
    EXPECT_FALSE(blocked->isConnected());
    std::lock_guard lock(m_db->mutex);
    EXPECT_EQ(m_db->sessionsOpened, m_db->sessionsClosed);
}

TEST_F(HostileClientTest, FailedLoginsAreDelayedMoreEachTimeThenTheConnectionIsClosed) {
    ServeSettings settings = loopbackSettings();
    settings.login.failureDelayMs = 100;
    settings.login.maxFailureDelayMs = 300;
    settings.login.failuresPerConnection = 4;
    settings.login.failuresPerUser = 100;
    startDaemon(settings);
    auto guesser = connect();
    const std::vector<int> delays{100, 200, 300, 300};
    for (const int delay : delays) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(login(*guesser, QStringLiteral("mala")), 1);
        EXPECT_GE(timer.elapsed(), delay);
    }
    // Even the right password gets no further on this connection.
    EXPECT_EQ(serverMessage([&] { login(*guesser, QStringLiteral("clave")); }),
              QStringLiteral("Demasiados intentos fallidos de inicio de sesión en esta conexión"));
    EXPECT_FALSE(guesser->isConnected());
}

TEST_F(HostileClientTest, ALockedOutUserIsRefusedEvenWithTheRightPasswordUntilTheLockoutEnds) {
    ServeSettings settings = loopbackSettings();
    settings.login.failuresPerUser = 3;
    settings.login.failuresPerConnection = 10;
    settings.login.lockoutSeconds = 1;
    startDaemon(settings);
    auto guesser = connect();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(login(*guesser, QStringLiteral("mala")), 1);
    }
    auto owner = connect();
    QVariantList args;
    EXPECT_EQ(login(*owner, QStringLiteral("clave"), &args), 1);
    EXPECT_EQ(args[2].toString(),
              QStringLiteral("Demasiados intentos fallidos de inicio de sesión; "
                             "inténtelo de nuevo dentro de 1 segundos"));
    QThread::msleep(1100);
    EXPECT_EQ(login(*owner, QStringLiteral("clave")), 0);
}

// Guesses at ana from one address lock her out there, not from where she works.
TEST_F(HostileClientTest, GuessesFromOneAddressNeverLockTheOwnerOutOfAnother) {
    ServeSettings settings = loopbackSettings();
    settings.login.failuresPerUser = 3;
    settings.login.failuresPerConnection = 10;
    settings.login.lockoutSeconds = 300;
    startDaemon(settings);
    for (int i = 0; i < 6; ++i) {
        RawClient guesser(m_daemon->port(), kFloodA);
        EXPECT_EQ(guesser.login(QStringLiteral("mala")), 1);
    }
    RawClient sameAddress(m_daemon->port(), kFloodA);
    EXPECT_EQ(sameAddress.login(QStringLiteral("clave")), 1) << "locked where it failed";
    expectServed();
    RawClient fromB(m_daemon->port(), kFloodB);
    EXPECT_EQ(fromB.login(QStringLiteral("clave")), 0);
}

TEST_F(HostileClientTest, AnAddressThatGuessesManyUsersIsLockedOutForAll) {
    ServeSettings settings = loopbackSettings();
    settings.login.failuresPerAddress = 3;
    settings.login.lockoutSeconds = 60;
    startDaemon(settings);
    for (const char* user : {"u1", "u2", "u3"}) {
        RawClient raw(m_daemon->port(), kFloodA);
        EXPECT_EQ(raw.login(QStringLiteral("mala"), QString::fromLatin1(user)), 1) << user;
    }
    RawClient sameAddress(m_daemon->port(), kFloodA);
    EXPECT_EQ(sameAddress.login(QStringLiteral("clave")), 1);
    RawClient otherAddress(m_daemon->port(), kFloodB);
    EXPECT_EQ(otherAddress.login(QStringLiteral("clave")), 0);
}

TEST_F(HostileClientTest, StopDoesNotWaitForAFrameThatIsStillArriving) {
    startDaemon(loopbackSettings());
    RawClient raw(m_daemon->port());
    ASSERT_EQ(raw.login(QStringLiteral("clave")), 0);
    WireWriter w;
    w.writeArrayHeader(1);
    w.writeInt(int(Op::GetProviderNames));
    const QByteArray frame = encodeFrame(w.data());
    raw.send(frame.left(frame.size() - 1));
    QElapsedTimer timer;
    timer.start();
    m_daemon->stop();
    EXPECT_LT(timer.elapsed(), 3000);
}

} // namespace
} // namespace tarvik::appserver::net::test
