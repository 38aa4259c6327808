// The real server behind the service, on both engines, as hostile peers use it: no
// database session before a login, a blocked user kept out at every layer, and the
// argon2id checks of a login flood held to their number.
#include "DaemonFixture.h"
#include "TestDatabase.h"

#include "appserver/core/PasswordHash.h"
#include "appserver/net/Protocol.h"
#include "appserver/net/RemoteAppServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace tarvik::appserver::net::test {
namespace {

using appserver::testing::TestDatabase;
using appserver::testing::TestEngine;

const QString kUser = QStringLiteral("TARVIK");
const QString kNotLoggedIn = QStringLiteral("Debe iniciar sesión antes de usar el servidor");

// Polls every 20 ms and asks the condition once more after the deadline, so a change in the last
// pause still counts and a limit of 0 still gets a real check. The limit covers the pauses only: a
// condition that itself blocks can make the wait longer.
bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) {
        QThread::msleep(20);
    }
    return condition();
}

// A database with the demo data on one engine, behind a daemon on loopback.
class RealServerOnEngine : public ::testing::Test {
protected:
    // Both FAIL and GTEST_SKIP return from this function only. That is enough because each fixture
    // calls it as the whole of its SetUp, and GoogleTest doesn't run the test body after a fatal
    // failure or a skip there. TearDown still runs, with m_db and m_daemon null.
    void open(TestEngine engine) {
        const QString reason = appserver::testing::unavailableReason(engine);
        if (!reason.isEmpty()) {
            if (appserver::testing::isRequired(engine)) {
                FAIL() << "required database engine not available: " << reason.toStdString();
            }
            GTEST_SKIP() << reason.toStdString();
        }
        m_db = std::make_unique<TestDatabase>(engine);
        initDatabase(m_db->settings());
        DemoOptions options;
        // AResultPastItsBoundsIsRefusedInProcessAndRemotely depends on this number: 20 rows pass
        // its limit of 10 and exactly fill its limit of 20.
        options.rexanRows = 20;
        options.password = m_password = randomPassword();
        fillDemoData(m_db->settings(), options);
        startDaemon(loopbackSettings(), m_db->settings());
    }
    // Can be called again within a test to swap the daemon for one with other settings. The old
    // one is destroyed before the new one is built, so two never run side by side on the same
    // database. The factory holds its own copy of the database settings, so the caller's may go
    // out of scope.
    void startDaemon(ServeSettings settings, DatabaseSettings database) {
        m_daemon.reset();
        m_daemon = std::make_unique<DaemonThread>(std::move(settings),
                                                  [database] { return createAppServer(database); });
    }
    // The hashing settings belong to the process and not to the fixture, so defaults are put back
    // here; otherwise the narrow queue of one test would also govern the logins of the tests after
    // it.
    void TearDown() override { configurePasswordHashing(PasswordHashSettings{}); }

    // Reads the port at each call, so a client made after startDaemon reaches the new daemon.
    // Clients made before it still point at the old port. The long call time-out leaves room for
    // logins that wait in the password queue.
    std::unique_ptr<RemoteAppServer> connect() const {
        RemoteSettings s;
        s.port = m_daemon->port();
        s.callTimeoutSeconds = 120;
        return std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), s);
    }
    // The first argument is the list of login data; the two empty variants are places for what the
    // call hands back, so a test must pass a list it can read afterwards.
    // ABlockedUserIsLoggedInAtNoLayer takes the user data from args[1]. A result of 0 is a login,
    // 1 a wrong password.
    static QVariantList loginArgs(const QString& password) {
        return {QVariantList{QStringLiteral("L"), kUser, password, QStringLiteral("U"), 1,
                             QStringLiteral("QGnRexan"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("DCOM")},
                QVariant(), QVariant()};
    }
    // pg_stat_activity also lists sessions that have nothing to do with the daemon, the asking one
    // among them, so the number means something only against an earlier count.
    int backends() {
        return m_db
            ->scalar(QStringLiteral(
                "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"))
            .toInt();
    }

    // Declared before m_daemon on purpose: members are destroyed in reverse order, so the daemon
    // and its sessions go before the database they use.
    std::unique_ptr<TestDatabase> m_db;
    QString m_password;
    std::unique_ptr<DaemonThread> m_daemon;
};

// The shared fixture derives from plain Test, so the parameter comes in through
// WithParamInterface. Each TEST_P of this class runs once per engine listed in
// INSTANTIATE_TEST_SUITE_P below.
class HostileRealServerTest : public RealServerOnEngine,
                              public ::testing::WithParamInterface<TestEngine> {
protected:
    void SetUp() override { open(GetParam()); }
};

// What only PostgreSQL shows: its sessions.
class PostgresqlSessionsTest : public RealServerOnEngine {
protected:
    void SetUp() override { open(TestEngine::Postgresql); }
};

// The password checks do not depend on the engine.
class PasswordCheckQueueTest : public RealServerOnEngine {
protected:
    void SetUp() override { open(TestEngine::Sqlite); }
};

TEST_F(PostgresqlSessionsTest, ConnectionsWithoutALoginOpenNoDatabaseSession) {
    const int before = backends();
    // Holding the clients in a vector keeps all six connections open while the sessions are
    // counted; closed ones would prove nothing.
    std::vector<std::unique_ptr<RawClient>> hellos;
    for (int i = 0; i < 6; ++i) {
        hellos.push_back(std::make_unique<RawClient>(m_daemon->port()));
        hellos.back()->sendHello();
        // Waiting for the reply makes sure the server has dealt with the hello before the count is
        // taken.
        EXPECT_FALSE(hellos.back()->readFrame().isEmpty());
    }
    EXPECT_EQ(backends(), before) << "a hello opened a database session";
    RawClient wrong(m_daemon->port());
    EXPECT_EQ(wrong.login(QStringLiteral("mala"), kUser), 1);
    // The server's backend goes a moment after its connection closes.
    EXPECT_TRUE(waitFor([&] { return backends() == before; }, 5000))
        << "a failed login kept its database session";
    auto user = connect();
    QVariantList args = loginArgs(m_password);
    ASSERT_EQ(user->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    // A logged-in session has two: the server's own and the one its client's
    // statements run on, as the client role.
    EXPECT_EQ(backends(), before + 2);
}

TEST_P(HostileRealServerTest, ABlockedUserIsLoggedInAtNoLayer) {
    // Blocks the user over the test's own connection, past the application server, after the
    // daemon has already started. The block must therefore be read at login time to be seen.
    QSqlQuery block(m_db->direct());
    ASSERT_TRUE(block.exec(QStringLiteral("UPDATE GN_USUAR SET BLO_USUA = 'S', MEN_BLOQ = "
                                          "'Bloqueado por el administrador' WHERE COD_USUA = '") +
                           kUser + QStringLiteral("'")));
    auto remote = connect();
    QVariantList args = loginArgs(m_password);
    // Result 1 stands for a wrong password. The password here is right, so the refusal has to be
    // told apart from that, with the flag and the message in the returned data.
    EXPECT_NE(remote->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 1);
    const QVariantList data = args[1].toList();
    EXPECT_TRUE(data.value(4).toBool());
    EXPECT_EQ(data.value(3).toString(), QStringLiteral("Bloqueado por el administrador"));
    try {
        remote->AS_GetProviderNames();
        FAIL() << "a blocked user was served";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message, kNotLoggedIn);
    }
    // The refused call also ends the connection, unlike a statement that times out or a result
    // that is too large, after which the client stays connected.
    EXPECT_FALSE(remote->isConnected());

    // The same login without daemon or network: the server object itself has to refuse, not just
    // the layer that handles connections.
    auto local = createAppServer(m_db->settings());
    QVariantList again = loginArgs(m_password);
    local->invoke(QStringLiteral("ProgramLogin"), again);
    QVariantList none;
    try {
        local->invoke(QStringLiteral("BuscarFechaServidor"), none);
        FAIL() << "a blocked user was served in-process";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message, kNotLoggedIn);
    }
}

// Runs for minutes on either engine unless it is cancelled.
const QString kEndless = QStringLiteral(
    "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 4000000000) "
    "SELECT COUNT(*) AS N FROM C");

// Builds by hand the GetRecords request that RemoteAppServer would send: an array of four with the
// operation, the provider, the statement and an empty parameter list. A RawClient can send it and
// leave without waiting for the reply, which a blocking AS_GetRecords call can't do.
QByteArray endlessRequest() {
    WireWriter w;
    w.writeArrayHeader(4);
    w.writeInt(int(Op::GetRecords));
    w.writeText(QStringLiteral("DtsPTemporal"));
    w.writeText(kEndless);
    writeParams(w, {});
    return w.take();
}

TEST_P(HostileRealServerTest, AStatementPastItsTimeOutIsCancelledAndTheSessionGoesOn) {
    ServeSettings settings = loopbackSettings();
    settings.statementTimeoutSeconds = 1;
    // SetUp has already started a daemon with the ordinary settings, so it's replaced before any
    // client connects.
    startDaemon(settings, m_db->settings());
    auto user = connect();
    QVariantList args = loginArgs(m_password);
    ASSERT_EQ(user->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    QElapsedTimer timer;
    timer.start();
    try {
        user->AS_GetRecords(QStringLiteral("DtsPTemporal"), kEndless, {});
        FAIL() << "the statement ran to its end";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message, QStringLiteral("La instrucción superó el tiempo máximo de 1 "
                                                    "segundos y se canceló"));
        EXPECT_EQ(e.error().statement, kEndless);
    }
    // A wide margin over the 1 second limit for slow machines, yet far below the minutes the
    // statement would need, so passing means it was cut short.
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_TRUE(user->isConnected());
    // A further call shows that the session still works behind the open connection, which
    // isConnected alone would not show.
    EXPECT_FALSE(user->AS_GetProviderNames().isEmpty());
}

TEST_P(HostileRealServerTest, AStatementIsCancelledWhenItsClientGoesAway) {
    {
        // The inner block is the test's way of hanging up: the client is destroyed at its closing
        // brace, with the statement still running and its reply unread.
        RawClient raw(m_daemon->port());
        ASSERT_EQ(raw.login(m_password, kUser), 0);
        raw.sendFrame(endlessRequest());
        // Gives the server time to start the statement. The count of 1 that follows shows the
        // session is still alive, so the later fall to 0 comes from the client's leaving.
        QThread::msleep(300);
        ASSERT_EQ(m_daemon->sessionCount(), 1);
    }
    EXPECT_TRUE(waitFor([&] { return m_daemon->sessionCount() == 0; }, 10000))
        << "the statement went on after its client had gone";
}

TEST_P(HostileRealServerTest, StoppingCancelsARunningStatement) {
    // The call blocks until the statement ends, so it needs a thread of its own while the test
    // thread stops the daemon. The ASSERT inside leaves only the lambda.
    std::thread caller([this] {
        auto user = connect();
        QVariantList args = loginArgs(m_password);
        ASSERT_EQ(user->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
        EXPECT_THROW(user->AS_GetRecords(QStringLiteral("DtsPTemporal"), kEndless, {}),
                     EServerError);
    });
    // Stopping earlier could hit the login instead of the statement. The logged-in count shows the
    // login is over, and the pause after it lets the statement begin.
    ASSERT_TRUE(waitFor([&] { return m_daemon->loggedInCount() == 1; }, 20000));
    QThread::msleep(300);
    QElapsedTimer timer;
    timer.start();
    m_daemon->stop();
    EXPECT_LT(timer.elapsed(), 8000);
    caller.join();
}

// A bound of 0 means no limit, so each case sets one bound and leaves the other out of play. The
// expected message shows which one took effect: 4096 bytes is reported as 4 KB.
struct ResultBound {
    const char* name;
    qint64 maxRows;
    qint64 maxBytes;
    QString message;
};

TEST_P(HostileRealServerTest, AResultPastItsBoundsIsRefusedInProcessAndRemotely) {
    const std::vector<ResultBound> bounds{
        {"rows", 10, 0,
         QStringLiteral("La consulta devuelve más de 10 filas, el máximo que atiende el "
                        "servidor; acótela con un filtro")},
        {"bytes", 0, 4096,
         QStringLiteral("La consulta ocupa más de 4 KB, el máximo que atiende el servidor; "
                        "acótela con un filtro")},
    };
    const QString all = QStringLiteral("SELECT * FROM GN_REXAN");
    for (const ResultBound& bound : bounds) {
        DatabaseSettings database = m_db->settings();
        database.maxResultRows = bound.maxRows;
        database.maxResultBytes = bound.maxBytes;
        startDaemon(loopbackSettings(), database);
        auto remote = connect();
        auto local = createAppServer(database);
        // The cast gives both list elements the same pointer type, without which the loop's list
        // could not be deduced. Both servers have the same bounds and must give the same message.
        for (IAppServer* server : {static_cast<IAppServer*>(remote.get()), local.get()}) {
            QVariantList args = loginArgs(m_password);
            ASSERT_EQ(server->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
            try {
                server->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), all, {});
                // Not FAIL, which would leave the test: the other server and the other bound are
                // still to be checked.
                ADD_FAILURE() << bound.name << ": the whole result came";
            } catch (const EServerError& e) {
                EXPECT_EQ(e.error().message, bound.message) << bound.name;
            }
        }
        EXPECT_TRUE(remote->isConnected()) << bound.name;
    }
    // Within the bounds the same query is served.
    DatabaseSettings roomy = m_db->settings();
    // Equal to the number of rows in the table, so this also fixes the edge: a result of exactly
    // the maximum is served, and only one beyond it is refused.
    roomy.maxResultRows = 20;
    auto server = createAppServer(roomy);
    QVariantList args = loginArgs(m_password);
    ASSERT_EQ(server->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    EXPECT_EQ(server->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), all, {}).rows.rowCount(), 20);
}

// Logins that all start at once; returns their results (-1 for a refusal raised as an
// error, whose message goes to `refusals`) and the most checks seen running at once.
struct FloodOutcome {
    std::vector<int> results;
    QStringList refusals;
    // Taken from samples, so a short peak can be missed: the true maximum may be higher than this,
    // never lower.
    int mostRunning = 0;
    int mostWaiting = 0;
};

// Takes clients that already exist, so the threads have only the login left to do. They gather at
// a gate, are released together, and a monitor thread samples the check counters until the last
// login has ended.
FloodOutcome loginFlood(const std::vector<std::unique_ptr<RemoteAppServer>>& clients,
                        const QString& password) {
    FloodOutcome out;
    // Sized before the threads start, like messages: each thread writes only its own element, so
    // neither vector needs a lock or moves its storage.
    out.results.assign(clients.size(), 0);
    std::vector<QString> messages(clients.size());
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    std::thread monitor([&] {
        while (!done) {
            out.mostRunning = std::max(out.mostRunning, runningPasswordChecks());
            out.mostWaiting = std::max(out.mostWaiting, waitingPasswordChecks());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go) {
                std::this_thread::yield();
            }
            QVariantList args{QVariantList{QStringLiteral("L"), kUser, password,
                                           QStringLiteral("U"), 1, QStringLiteral("QGnRexan")},
                              QVariant(), QVariant()};
            try {
                out.results[i] = clients[i]->invoke(QStringLiteral("ProgramLogin"), args).toInt();
            } catch (const EServerError& e) {
                out.results[i] = -1;
                messages[i] = e.error().message;
            }
        });
    }
    // Opening the gate before all threads have reached it would spread the logins out and weaken
    // the flood.
    while (ready < int(clients.size())) {
        std::this_thread::yield();
    }
    go = true;
    for (auto& t : threads) {
        t.join();
    }
    // Set only after every login thread has joined, so the samples span the whole flood. Joining
    // the monitor next makes its two maxima safe to read in the returned outcome.
    done = true;
    monitor.join();
    for (const QString& m : messages) {
        if (!m.isEmpty()) {
            out.refusals.append(m);
        }
    }
    return out;
}

TEST_F(PasswordCheckQueueTest, AtMostTheConfiguredArgonChecksRunAtOnceTheRestWaitTheirTurn) {
    PasswordHashSettings settings;
    // Eight logins for two places leave up to six waiting, well within the 64 allowed, and the
    // long queue time-out keeps a slow machine from refusing them. Hence all eight must succeed.
    settings.maxConcurrentChecks = 2;
    settings.maxWaitingChecks = 64;
    settings.queueTimeoutMs = 120000;
    configurePasswordHashing(settings);
    std::vector<std::unique_ptr<RemoteAppServer>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(connect());
    }
    const FloodOutcome out = loginFlood(clients, m_password);
    EXPECT_EQ(out.results, std::vector<int>(8, 0)) << out.refusals.join(u'|').toStdString();
    EXPECT_LE(out.mostRunning, 2);
    EXPECT_GE(out.mostWaiting, 1);
}

TEST_F(PasswordCheckQueueTest, LoginsBeyondAFullQueueAreRefusedAsBusy) {
    PasswordHashSettings settings;
    // One login checked and one waiting leave no room for the rest of six that arrive meanwhile.
    // How many are refused depends on timing, so the test asks for at least one success and one
    // refusal rather than an exact split.
    settings.maxConcurrentChecks = 1;
    settings.maxWaitingChecks = 1;
    configurePasswordHashing(settings);
    std::vector<std::unique_ptr<RemoteAppServer>> clients;
    for (int i = 0; i < 6; ++i) {
        clients.push_back(connect());
    }
    const FloodOutcome out = loginFlood(clients, m_password);
    EXPECT_LE(out.mostRunning, 1);
    EXPECT_GE(std::count(out.results.begin(), out.results.end(), 0), 1);
    // Fatal because first() on an empty list is not allowed.
    ASSERT_FALSE(out.refusals.isEmpty());
    EXPECT_EQ(out.refusals.first(),
              QStringLiteral("El servidor está ocupado comprobando otras claves; inténtelo de "
                             "nuevo en unos segundos"));
}

// The last argument names the runs, giving for example
// Engines/HostileRealServerTest.StoppingCancelsARunningStatement/Sqlite instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Engines, HostileRealServerTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                             return std::string(row.param == TestEngine::Sqlite ? "Sqlite"
                                                                                : "Postgresql");
                         });

TEST(PasswordHashing, NewHashesTakeTheConfiguredPassesAndMemory) {
    PasswordHashSettings settings;
    settings.opsLimit = 3;
    settings.memoryKiB = 8192;
    configurePasswordHashing(settings);
    const QString hash = hashPassword(QStringLiteral("clave-de-prueba"));
    // Defaults return before the checks for two reasons: this test has no fixture to restore them,
    // and the hash made with 3 passes and 8192 KiB must verify under settings that differ from its
    // own.
    configurePasswordHashing(PasswordHashSettings{});
    EXPECT_TRUE(hash.startsWith(u"$argon2id$v=19$m=8192,t=3,")) << hash.toStdString();
    // A hash keeps its own parameters: it checks under any settings.
    EXPECT_TRUE(verifyPassword(hash, QStringLiteral("clave-de-prueba")));
    EXPECT_FALSE(verifyPassword(hash, QStringLiteral("otra")));
    EXPECT_TRUE(hashPassword(QStringLiteral("x")).startsWith(u"$argon2id$v=19$m=65536,t=2,"));
}

TEST(DatabaseSettingsBounds, ReadsTheResultBoundsAndRefusesBadOnes) {
    // An empty failure means the file must load. Otherwise it is the expected message, whose %1
    // becomes the path of the file, known only once the case runs.
    struct Case {
        const char* name;
        QByteArray ini;
        qint64 rows;
        qint64 bytes;
        QString failure;
    };
    // The file gives megabytes and the settings hold bytes: MaxResultMB=2 becomes 2 << 20 =
    // 2097152. Keys left out take the defaults, while an explicit 0 is kept as 0.
    const std::vector<Case> cases{
        {"defaults", "[Database]\nEngine=sqlite\n", 5000000, qint64(512) << 20, {}},
        {"set", "[Database]\nMaxResultRows=7\nMaxResultMB=2\n", 7, qint64(2) << 20, {}},
        {"unbounded", "[Database]\nMaxResultRows=0\nMaxResultMB=0\n", 0, 0, {}},
        {"negative", "[Database]\nMaxResultRows=-1\n", 0, 0,
         QStringLiteral("Valor no válido en [Database] MaxResultRows de %1: '-1'")},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("appserver.ini"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.ini);
        // Closing flushes the text to disk; load opens the file by its path and could otherwise
        // find it empty.
        out.close();
        try {
            const DatabaseSettings s = DatabaseSettings::load(file);
            // Reached only when load did not throw, so a case that expects a message fails here.
            EXPECT_TRUE(c.failure.isEmpty()) << c.name;
            EXPECT_EQ(s.maxResultRows, c.rows) << c.name;
            EXPECT_EQ(s.maxResultBytes, c.bytes) << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), c.failure.arg(file)) << c.name;
        }
    }
}

} // namespace
} // namespace tarvik::appserver::net::test
