/*
 * Tests the daemon end to end over loopback, with RemoteAppServer as the regular client and
 * RawClient for malformed bytes. Each session gets its own StubAppServer, and all of them share
 * one StubDatabase, through which a test checks what was stored or holds a call back. Many tests
 * keep a second logged-in session open to prove that a fault ends the offending connection alone.
 * The later tests count sessions and kernel threads, polling until the numbers settle.
 */
#include "DaemonFixture.h"
#include "StubAppServer.h"

#include "appserver/net/Protocol.h"
#include "appserver/net/RemoteAppServer.h"
#include "platform/remote/ServerActivation.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace tarvik::appserver::net::test {
namespace {

// Compared as a whole with what the server sends, accents included.
const QString kNotLoggedIn = QStringLiteral("Debe iniciar sesión antes de usar el servidor");

class DaemonTest : public ::testing::Test {
protected:
    void SetUp() override { startDaemon(loopbackSettings()); }
    void startDaemon(ServeSettings settings) {
        // A test that needs other settings calls this again after SetUp, so the old daemon is
        // ended before its successor starts. The database is held by shared pointer and carries
        // over.
        m_daemon.reset();
        m_daemon = std::make_unique<DaemonThread>(
            std::move(settings), [db = m_db] { return std::make_unique<StubAppServer>(db); });
    }
    RemoteSettings clientSettings() const {
        RemoteSettings s;
        s.port = m_daemon->port();
        return s;
    }
    std::unique_ptr<RemoteAppServer> connect() const {
        return std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), clientSettings());
    }
    static QVariant login(IAppServer& server, const QString& password,
                          QVariantList* out = nullptr) {
        // invoke() may change the list in place, so `out` receives the arguments as they stand
        // after the call: index 1 holds the login data and index 2 the refusal text.
        QVariantList args{QVariantList{QStringLiteral("L"), QStringLiteral("ana"), password,
                                       QStringLiteral("U"), 1, QStringLiteral("GNREXAN"),
                                       QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")},
                          QVariant(), QVariant()};
        const QVariant result = server.invoke(QStringLiteral("ProgramLogin"), args);
        if (out != nullptr) {
            *out = args;
        }
        return result;
    }
    std::unique_ptr<RemoteAppServer> loggedIn() const {
        auto server = connect();
        EXPECT_EQ(login(*server, QStringLiteral("clave")).toInt(), 0);
        return server;
    }

    std::shared_ptr<StubDatabase> m_db = std::make_shared<StubDatabase>();
    std::unique_ptr<DaemonThread> m_daemon;
};

TEST_F(DaemonTest, LoginWritesBackItsByReferenceArguments) {
    auto server = connect();
    QVariantList args;
    EXPECT_EQ(login(*server, QStringLiteral("mala"), &args).toInt(), 1);
    EXPECT_EQ(args[2].toString(), QStringLiteral("Usuario o clave incorrectos"));
    // The same connection may try again after a refused login; a wrong password is an answer, not
    // a fault.
    EXPECT_EQ(login(*server, QStringLiteral("clave"), &args).toInt(), 0);
    const QVariantList data = args[1].toList();
    ASSERT_EQ(data.size(), 14);
    EXPECT_EQ(data[0].toString(), QStringLiteral("SQLITE"));
    EXPECT_EQ(data[11].toString(), QStringLiteral("SSSSSSSSS"));
    EXPECT_FALSE(data[5].isValid());
}

TEST_F(DaemonTest, LateBoundCallsAnswerAsInProcess) {
    auto server = loggedIn();
    QVariantList args{21};
    EXPECT_EQ(server->invoke(QStringLiteral("Doble"), args).toString(), QStringLiteral("hecho"));
    // The result and the argument come back separately: the call returns a text while the 21 in
    // the list is replaced by 42.
    EXPECT_EQ(args, QVariantList{42});
    try {
        QVariantList none;
        server->invoke(QStringLiteral("Falla"), none);
        FAIL() << "no error";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message, QStringLiteral("No se pudo grabar"));
        EXPECT_EQ(e.error().engineMessage, QStringLiteral("UNIQUE constraint failed"));
        EXPECT_EQ(e.error().statement, QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    QVariantList none;
    EXPECT_EQ(serverMessage([&] { server->invoke(QStringLiteral("NoExiste"), none); }),
              QStringLiteral("Método desconocido: NoExiste"));
    // A failed call is an answer: the session goes on.
    EXPECT_TRUE(server->isConnected());
    EXPECT_EQ(server->AS_GetProviderNames(), (QStringList{"Eco", "Tabla"}));
}

TEST_F(DaemonTest, PacketsOfAnySizeArriveWhole) {
    auto server = loggedIn();
    // Covers no row, a single row and a packet of many rows.
    for (const int n : {0, 1, 60000}) {
        const DataPacket packet =
            server->AS_GetRecords(QStringLiteral("Eco"), QStringLiteral("SELECT"),
                                  {{QStringLiteral("N"), TFieldType::ftInteger, n}});
        ASSERT_EQ(packet.rows.rowCount(), n);
        EXPECT_EQ(packet.fields.size(), 3);
        EXPECT_EQ(packet.fields[1].size, 60);
        EXPECT_EQ(packet.keyFields, QStringList{"ID"});
        if (n > 0) {
            const qsizetype last = n - 1;
            EXPECT_EQ(packet.rows.value(last, 0).toInt(), last);
            EXPECT_EQ(packet.rows.value(last, 1).toString(), QStringLiteral("SELECT %1").arg(last));
            // Each row's time is its index in seconds after 08:00, so for 60000 rows the last
            // index, 59999, falls on 2 May at 00:39:59. A lost or shifted row would show here.
            EXPECT_EQ(packet.rows.value(last, 2).toDateTime(),
                      QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(last));
        }
    }
    EXPECT_EQ(serverMessage(
                  [&] { server->AS_GetRecords(QStringLiteral("Nada"), QStringLiteral("X"), {}); }),
              QStringLiteral("Proveedor desconocido: Nada"));
}

TEST_F(DaemonTest, DeltasApplyWholeOrReturnTheirFailingRows) {
    auto server = loggedIn();
    Delta delta;
    delta.fields = {{QStringLiteral("COD"), TFieldType::ftInteger},
                    {QStringLiteral("NOM"), TFieldType::ftString, 40}};
    // The first row is valid and the second is made to fail, so the error must name row 1,
    // counting from zero.
    delta.rows = {{TUpdateKind::ukInsert, {}, {1, QStringLiteral("uno")}, {true, true}},
                  {TUpdateKind::ukInsert, {}, {2, QStringLiteral("ERROR")}, {true, true}}};
    const ApplyResult refused = server->AS_ApplyUpdates(QStringLiteral("Tabla"), delta, -1);
    EXPECT_EQ(refused.errorCount, 1);
    ASSERT_EQ(refused.errors.size(), 1);
    EXPECT_EQ(refused.errors[0].row, 1);
    EXPECT_EQ(refused.errors[0].message, QStringLiteral("Valor no admitido"));
    // The valid first row must not have been kept either: a refused delta leaves the table empty.
    EXPECT_EQ(server->AS_GetRecords(QStringLiteral("Tabla"), {}, {}).rows.rowCount(), 0);

    // Only the offending value changes, and the same delta now goes in whole.
    delta.rows[1].newValues[1] = QStringLiteral("dos");
    EXPECT_TRUE(server->AS_ApplyUpdates(QStringLiteral("Tabla"), delta, -1).ok());
    const DataPacket table = server->AS_GetRecords(QStringLiteral("Tabla"), {}, {});
    ASSERT_EQ(table.rows.rowCount(), 2);
    EXPECT_EQ(table.rows.row(1), (QVariantList{2, QStringLiteral("dos")}));
}

TEST_F(DaemonTest, CallsBeforeLoginCloseThatConnectionOnly) {
    auto other = loggedIn();
    struct Case {
        const char* name;
        std::function<void(IAppServer&)> call;
        QString message;
    };
    const std::vector<Case> cases{
        {"records",
         [](IAppServer& s) { s.AS_GetRecords(QStringLiteral("Eco"), QStringLiteral("X"), {}); },
         kNotLoggedIn},
        {"apply", [](IAppServer& s) { s.AS_ApplyUpdates(QStringLiteral("Tabla"), Delta{}, 0); },
         kNotLoggedIn},
        {"providers", [](IAppServer& s) { s.AS_GetProviderNames(); }, kNotLoggedIn},
        {"method",
         [](IAppServer& s) {
             QVariantList args{1};
             s.invoke(QStringLiteral("Doble"), args);
         },
         kNotLoggedIn},
    };
    for (const Case& c : cases) {
        auto server = connect();
        // A refused login leaves the connection up but without a session's rights, which is the
        // state each case has to start from.
        EXPECT_EQ(login(*server, QStringLiteral("mala")).toInt(), 1) << c.name;
        EXPECT_EQ(serverMessage([&] { c.call(*server); }), c.message) << c.name;
        EXPECT_FALSE(server->isConnected()) << c.name;
        // Once closed, the client keeps repeating the reason it was closed for, even to a login
        // with the right password.
        EXPECT_EQ(serverMessage([&] { login(*server, QStringLiteral("clave")); }), c.message)
            << c.name;
    }
    EXPECT_EQ(other->AS_GetProviderNames().size(), 2);
}

QByteArray request(const std::function<void(WireWriter&)>& body) {
    WireWriter w;
    body(w);
    return w.take();
}

TEST_F(DaemonTest, BadInputClosesThatConnectionWithItsReason) {
    auto other = loggedIn();
    QByteArray deep;
    // Forty nested lists, each announcing one element, pass the limit of 32. The length 4 is given
    // explicitly because the count contains zero bytes, at which a plain C string would end.
    for (int i = 0; i < 40; ++i) {
        deep.append(char(WireTag::Array)).append("\x01\0\0\0", 4);
    }
    deep.append(char(WireTag::Null));
    enum class Stage { Connected, Hello, LoggedIn };
    struct Case {
        const char* name;
        Stage stage;      // how far the connection gets before the bytes are sent
        QByteArray bytes; // raw, header included
        QString fault;
    };
    // Frames start with a four-byte length, high byte first: 00 01 00 01 reads as 65537, one more
    // than the 65536 allowed before the login, and four zero bytes announce an empty frame. A bare
    // length is enough for the size cases, since the server must refuse it without waiting for the
    // payload. Single bad bytes reappear in decimal in the fault, so 0x63 gives 99.
    const std::vector<Case> cases{
        {"garbage instead of hello", Stage::Connected, encodeFrame("\x63"),
         QStringLiteral("Mensaje mal formado: etiqueta de tipo desconocida 99")},
        {"another protocol", Stage::Connected, encodeFrame(request([](WireWriter& w) {
             w.writeArrayHeader(2);
             w.writeText(QStringLiteral("HTTP"));
             w.writeInt(1);
         })),
         QStringLiteral("El cliente no habla el protocolo del servidor de aplicaciones")},
        {"oversized length before the login", Stage::Hello, QByteArray("\x7f\xff\xff\xff", 4),
         QStringLiteral("Trama de 2147483647 bytes, el máximo es 65536")},
        {"a session's frame size before the login", Stage::Hello, QByteArray("\x00\x01\x00\x01", 4),
         QStringLiteral("Trama de 65537 bytes, el máximo es 65536")},
        {"oversized length", Stage::LoggedIn, QByteArray("\x7f\xff\xff\xff", 4),
         QStringLiteral("Trama de 2147483647 bytes, el máximo es 16777216")},
        {"a request before the login is not decoded", Stage::Hello,
         encodeFrame(request([](WireWriter& w) {
                         // The bytes after the operation are no valid value. If the server decoded
                         // them before checking the login, the fault would be about tag 255 and
                         // not about the missing login.
                         w.writeArrayHeader(4);
                         w.writeInt(int(Op::GetRecords));
                     }) +
                     QByteArray("\xff\xff\xff\xff")),
         kNotLoggedIn},
        {"empty frame", Stage::Hello, QByteArray(4, '\0'), QStringLiteral("Trama vacía")},
        {"garbage after the handshake", Stage::LoggedIn, encodeFrame("\xff\x01"),
         QStringLiteral("Mensaje mal formado: etiqueta de tipo desconocida 255")},
        {"deep nesting", Stage::LoggedIn,
         encodeFrame(request([&](WireWriter& w) {
                         w.writeArrayHeader(3);
                         w.writeInt(int(Op::Invoke));
                         w.writeText(QStringLiteral("Doble"));
                         w.writeArrayHeader(1);
                     }) +
                     deep),
         QStringLiteral("Mensaje mal formado: más de 32 niveles de listas anidadas")},
        {"more variants than the memory a request may take", Stage::LoggedIn,
         encodeFrame(request([](WireWriter& w) {
                         w.writeArrayHeader(3);
                         w.writeInt(int(Op::Invoke));
                         w.writeText(QStringLiteral("Doble"));
                         // Three million one-byte nulls make a frame of about 3 MB, well inside
                         // the 16777216 bytes a session may send. Decoded they would pass the
                         // 67108864-byte memory limit, which leaves only some 22 bytes for each
                         // variant.
                         w.writeArrayHeader(3000000);
                     }) +
                     QByteArray(3000000, char(WireTag::Null))),
         QStringLiteral("Mensaje mal formado: el mensaje ocuparía más de 67108864 bytes en "
                        "memoria")},
        {"wrong type tag", Stage::LoggedIn, encodeFrame(request([](WireWriter& w) {
             w.writeArrayHeader(4);
             w.writeInt(int(Op::GetRecords));
             // A number stands where the provider's name belongs. The 4 in the fault is the
             // number's type tag, not its value.
             w.writeInt(5);
             w.writeText({});
             w.writeArrayHeader(0);
         })),
         QStringLiteral("Mensaje mal formado: se esperaba un texto y llegó la etiqueta 4")},
        {"truncated request", Stage::LoggedIn, encodeFrame(request([](WireWriter& w) {
             // The header promises three elements but only the first follows.
             w.writeArrayHeader(3);
             w.writeInt(int(Op::Invoke));
         })),
         QStringLiteral("Mensaje mal formado: el mensaje termina antes de tiempo")},
        {"unknown request", Stage::LoggedIn, encodeFrame(request([](WireWriter& w) {
             w.writeArrayHeader(1);
             w.writeInt(77);
         })),
         QStringLiteral("Petición desconocida 77")},
        {"bytes after the request", Stage::LoggedIn,
         encodeFrame(request([](WireWriter& w) {
                         // The request is complete by itself; the zero byte appended after it is
                         // what must be refused.
                         w.writeArrayHeader(1);
                         w.writeInt(int(Op::GetProviderNames));
                     }) +
                     QByteArray(1, '\0')),
         QStringLiteral("Mensaje mal formado: 1 bytes de más al final")},
    };
    for (const Case& c : cases) {
        RawClient raw(m_daemon->port());
        // login() sends the hello itself, so only the Hello stage does it here. The server's
        // answer is read first, or faultAndClose() would take it for the fault.
        if (c.stage == Stage::Hello) {
            raw.sendHello();
            EXPECT_FALSE(raw.readFrame().isEmpty()) << c.name;
        } else if (c.stage == Stage::LoggedIn) {
            EXPECT_EQ(raw.login(QStringLiteral("clave")), 0) << c.name;
        }
        raw.send(c.bytes);
        EXPECT_EQ(raw.faultAndClose(), c.fault) << c.name;
    }
    // The session opened before all the cases has to answer still.
    EXPECT_EQ(other->AS_GetProviderNames().size(), 2);
}

TEST_F(DaemonTest, AClientGoneInTheMiddleOfAFrameChangesNothing) {
    auto other = loggedIn();
    {
        RawClient raw(m_daemon->port());
        ASSERT_EQ(raw.login(QStringLiteral("clave")), 0);
        const QByteArray whole = encodeFrame(request([](WireWriter& w) {
            w.writeArrayHeader(4);
            w.writeInt(int(Op::ApplyUpdates));
            w.writeText(QStringLiteral("Tabla"));
            Delta delta;
            delta.rows = {{TUpdateKind::ukInsert, {}, {9, QStringLiteral("nueve")}, {true, true}}};
            writeDelta(w, delta);
            w.writeInt(0);
        }));
        // The frame lacks its last three bytes, so the server is left waiting for the rest when
        // the end of the scope closes the socket.
        raw.send(whole.left(whole.size() - 3));
    }
    // Without this wait the table could be read before the server had noticed the lost client, and
    // the check would prove nothing.
    m_db->waitForClosedSessions(1);
    EXPECT_EQ(other->AS_GetRecords(QStringLiteral("Tabla"), {}, {}).rows.rowCount(), 0);
}

TEST_F(DaemonTest, AWrongVersionIsToldWhichOneTheServerSpeaks) {
    RawClient raw(m_daemon->port());
    raw.sendHello(9);
    EXPECT_EQ(raw.faultAndClose(),
              QStringLiteral("Versión de protocolo 9 no admitida; este servidor usa la versión 1"));
}

TEST_F(DaemonTest, SessionsBeyondTheMaximumAreRefused) {
    ServeSettings settings = loopbackSettings();
    settings.maxSessions = 1;
    startDaemon(settings);
    auto first = loggedIn();
    try {
        // The refusal comes out of the client's constructor, which puts the address and port in
        // front of the server's own text.
        connect();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("No se pudo conectar con el servidor de aplicaciones en "
                                 "127.0.0.1, puerto %1: El servidor de aplicaciones atiende ya "
                                 "el máximo de 1 sesiones; inténtelo más tarde")
                      .arg(m_daemon->port()));
    }
    EXPECT_TRUE(first->isConnected());
    EXPECT_EQ(first->AS_GetProviderNames().size(), 2);
}

TEST_F(DaemonTest, StopLetsTheCurrentCallFinishThenEndsTheSession) {
    auto server = loggedIn();
    {
        // The flag is set under the database's mutex because the session's thread reads it from
        // the other side.
        std::lock_guard lock(m_db->mutex);
        m_db->holdApply = true;
    }
    // The test thread will block in the held call, so the stop has to come from elsewhere. It
    // takes two threads: stop() returns only when the sessions have ended, and the session cannot
    // end until the other thread releases the call.
    std::thread stopper([this] {
        m_db->waitUntilApplyWaiting();
        std::thread stop([this] { m_daemon->stop(); });
        // The stop request must be in before the held call may finish.
        while (!m_daemon->isStopping()) {
            std::this_thread::yield();
        }
        m_db->releaseApply();
        stop.join();
    });
    Delta delta;
    delta.rows = {{TUpdateKind::ukInsert, {}, {5, QStringLiteral("cinco")}, {true, true}}};
    EXPECT_TRUE(server->AS_ApplyUpdates(QStringLiteral("Tabla"), delta, 0).ok());
    stopper.join();
    EXPECT_EQ(m_db->rows.value(5), QStringLiteral("cinco"));
    // The held call was answered, but the connection did not survive it, so the next call reports
    // the loss.
    const QString lost = serverMessage([&] { server->AS_GetProviderNames(); });
    EXPECT_EQ(lost, QStringLiteral("Se perdió la conexión con el servidor de aplicaciones en "
                                   "127.0.0.1, puerto %1")
                        .arg(m_daemon->port()));
    EXPECT_EQ(m_db->sessionsClosed, m_db->sessionsOpened);
}

TEST_F(DaemonTest, RemoteActivationReachesTheServiceOrSaysWhyNot) {
    installRemoteActivator(clientSettings());
    // The spaces around the address are deliberate: activation has to reach the host in spite of
    // them.
    auto server = ServerActivation::activate(
        QStringLiteral(" 127.0.0.1 "), QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
        QStringLiteral("Tarvik.Rexan"));
    EXPECT_EQ(login(*server, QStringLiteral("clave")).toInt(), 0);

    // Listening and closing again yields a port number that was free a moment ago and has no
    // listener, so the connection is refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    RemoteSettings nowhere;
    nowhere.port = closed.serverPort();
    closed.close();
    installRemoteActivator(nowhere);
    try {
        ServerActivation::activate(QStringLiteral("127.0.0.1"), {}, QStringLiteral("Tarvik.Rexan"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No se pudo conectar con el servidor de "
                                              "aplicaciones en 127.0.0.1, puerto %1: Connection "
                                              "refused")
                                   .arg(nowhere.port));
    }
    // The activator is set through a static call and would otherwise stay in place for the tests
    // that follow.
    ServerActivation::setRemoteActivator({});
}

// The threads of this process, as the kernel lists them.
std::set<QString> processThreads() {
    // Each entry of this directory is named after a thread's id, so comparing two listings shows
    // which threads came or went.
    const QStringList names =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return {names.begin(), names.end()};
}

bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) {
        QThread::msleep(5);
    }
    // Asked once more after the time is up, so that a condition met during the last sleep still
    // counts.
    return condition();
}

struct ConnectionWaves {
    const char* name;
    int atOnce;
    int waves;
};

class SessionThreadTest : public DaemonTest,
                          public ::testing::WithParamInterface<ConnectionWaves> {};

// Connections without a login come and go in waves; the threads that served one wave
// serve the next, and a stop ends every one of them.
TEST_P(SessionThreadTest, FinishedSessionThreadsServeTheNextConnections) {
    const ConnectionWaves& c = GetParam();
    // Taken once the daemon is running, so its accepting thread and the test's own are not counted
    // as session threads.
    const std::set<QString> before = processThreads();
    std::set<QString> served;
    for (int wave = 0; wave < c.waves; ++wave) {
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < c.atOnce; ++i) {
            clients.push_back(std::make_unique<RawClient>(m_daemon->port()));
        }
        // All clients of the wave must be connected together before the threads are listed;
        // otherwise one thread could serve several of them in turn and the lower bound below would
        // not hold.
        ASSERT_TRUE(waitFor([&] { return m_daemon->sessionCount() == c.atOnce; }, 10000))
            << "wave " << wave << ": " << m_daemon->sessionCount() << " sessions";
        for (const QString& id : processThreads()) {
            if (before.count(id) == 0) {
                served.insert(id);
            }
        }
        clients.clear();
        // The next wave starts only when no session is left, so that the earlier threads are free
        // to take it.
        ASSERT_TRUE(waitFor([&] { return m_daemon->sessionCount() == 0; }, 10000))
            << "wave " << wave << ": " << m_daemon->sessionCount() << " sessions left";
    }
    EXPECT_GE(served.size(), std::size_t(c.atOnce));
    // One thread more than the wave's size is tolerated. Six waves of six make 36 connections,
    // which may use 6 or 7 threads; a thread for each connection would give up to 36.
    EXPECT_LE(served.size(), std::size_t(c.atOnce + 1))
        << c.atOnce * c.waves << " connections took " << served.size() << " threads";
    EXPECT_EQ(m_daemon->refusedCount(), 0u);

    m_daemon->stop();
    // Compares ids, not totals, so threads unrelated to the sessions do not disturb the check.
    const auto leftOver = [&] {
        const std::set<QString> now = processThreads();
        return std::count_if(served.begin(), served.end(),
                             [&](const QString& id) { return now.count(id) != 0; });
    };
    EXPECT_TRUE(waitFor([&] { return leftOver() == 0; }, 5000))
        << leftOver() << " session threads outlived the stop";
    EXPECT_EQ(m_daemon->sessionCount(), 0);
    EXPECT_EQ(m_daemon->pendingCount(), 0);
}

// While the accepting thread is busy, a burst of connections far past Qt's default
// queue of 50 is taken by the kernel at once, none dropped to be retried a second later.
TEST_F(DaemonTest, ABurstOfConnectionsWaitsForTheAcceptingThread) {
    ServeSettings settings = loopbackSettings();
    // All the clients share the loopback address, so the limit for one address is raised to the
    // limit for all; otherwise the burst could be refused for a reason this test is not about.
    settings.maxPendingPerAddress = settings.maxPendingLogins;
    startDaemon(settings);
    constexpr int kBurst = 150;
    std::atomic<bool> busy{true};
    // Sleeping on the accepting thread keeps its event loop from taking connections until `busy`
    // is cleared. The flag is captured by reference and has to outlive this work.
    m_daemon->post([&busy] {
        while (busy) {
            QThread::msleep(5);
        }
    });
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    int late = 0;
    for (int i = 0; i < kBurst; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, m_daemon->port());
        clients.push_back(std::move(socket));
        // The kernel completes a connection before the server accepts it, so each should be up
        // within 500 ms even now. The count rises only on a failure, and the third ends the loop,
        // which limits the time lost to about a second and a half.
        if (!clients.back()->waitForConnected(500) && ++late == 3) {
            break;
        }
    }
    // Cleared before any check, so that the accepting thread can go on and turn the waiting
    // connections into sessions.
    busy = false;
    EXPECT_EQ(late, 0) << "of " << kBurst << " connections";
    EXPECT_TRUE(waitFor([&] { return m_daemon->sessionCount() == kBurst; }, 20000))
        << m_daemon->sessionCount() << " sessions";
    EXPECT_EQ(m_daemon->refusedCount(), 0u);
}

// The name of each wave becomes the suffix of its test, and GoogleTest wants such names unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(Waves, SessionThreadTest,
                         ::testing::Values(ConnectionWaves{"OneAtATime", 1, 30},
                                           ConnectionWaves{"SeveralAtOnce", 6, 6}),
                         [](const auto& waves) { return std::string(waves.param.name); });

} // namespace
} // namespace tarvik::appserver::net::test
