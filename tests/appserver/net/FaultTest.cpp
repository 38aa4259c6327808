// Faults on both engines: a client killed in the middle of ApplyUpdates, the service
// killed in the middle of one, and a restart.
#include "DaemonFixture.h"
#include "TestDatabase.h"

#include "appserver/core/PasswordHash.h"
#include "appserver/net/RemoteAppServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace tarvik::appserver::net::test {
namespace {

using appserver::testing::TestDatabase;
using appserver::testing::TestEngine;

const QString kUser = QStringLiteral("TARVIK");
const QString kLost =
    QStringLiteral("Se perdió la conexión con el servidor de aplicaciones en 127.0.0.1, puerto %1");

// A fresh database with the demo data, or a skip (a failure when the engine is
// required) where the engine cannot run.
class EngineDatabase {
public:
    explicit EngineDatabase(TestEngine engine) {
        const QString reason = appserver::testing::unavailableReason(engine);
        if (!reason.isEmpty()) {
            m_unavailable = reason.toStdString();
            m_required = appserver::testing::isRequired(engine);
            return;
        }
        m_db = std::make_unique<TestDatabase>(engine);
        initDatabase(m_db->settings());
        DemoOptions options;
        options.rexanRows = 20;
        options.password = m_password = randomPassword();
        fillDemoData(m_db->settings(), options);
    }
    bool available() const { return m_db != nullptr; }
    const std::string& unavailable() const { return m_unavailable; }
    bool required() const { return m_required; }
    TestDatabase& db() { return *m_db; }
    const QString& password() const { return m_password; }
    int auditRows() {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")).toInt();
    }

private:
    std::unique_ptr<TestDatabase> m_db;
    std::string m_unavailable;
    bool m_required = false;
    QString m_password;
};

#define REQUIRE_ENGINE(database)                                                                   \
    if (!(database).available()) {                                                                 \
        if ((database).required()) {                                                               \
            FAIL() << "required database engine not available: " << (database).unavailable();      \
        }                                                                                          \
        GTEST_SKIP() << (database).unavailable();                                                  \
    }

std::unique_ptr<RemoteAppServer> loggedIn(quint16 port, const QString& password) {
    RemoteSettings settings;
    settings.port = port;
    auto server = std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), settings);
    QVariantList args{QVariantList{QStringLiteral("L"), kUser, password, QStringLiteral("U"), 1,
                                   QStringLiteral("QGnRexan"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("DCOM")},
                      QVariant(), QVariant()};
    EXPECT_EQ(server->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0)
        << args.value(2).toString().toStdString();
    return server;
}

// Reads lines of a process until one contains `text`; returns everything read.
QString waitForLine(QProcess& process, const QString& text) {
    QString seen;
    while (!seen.contains(text) && (process.canReadLine() || process.waitForReadyRead(120000))) {
        seen += QString::fromLocal8Bit(process.readLine());
    }
    return seen;
}

struct KilledClientCase {
    TestEngine engine;
    const char* mode; // "half": killed inside the request frame; "whole": after sending it
};

class KilledClientTest : public ::testing::TestWithParam<KilledClientCase> {};

TEST_P(KilledClientTest, LeavesNothingHalfApplied) {
    constexpr int kRows = 5000;
    EngineDatabase database(GetParam().engine);
    REQUIRE_ENGINE(database);
    const DatabaseSettings settings = database.db().settings();
    auto daemon = std::make_unique<DaemonThread>(loopbackSettings(),
                                                 [settings] { return createAppServer(settings); });
    const int before = database.auditRows();

    QProcess client;
    client.setProgram(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/net_test_killed_client"));
    client.setArguments({QString::number(daemon->port()), kUser, database.password(),
                         QString::number(kRows), QString::fromLatin1(GetParam().mode)});
    client.start();
    ASSERT_TRUE(client.waitForStarted());
    const QString said = waitForLine(client, QStringLiteral("enviado"));
    ASSERT_TRUE(said.contains(QStringLiteral("enviado")))
        << said.toStdString() << client.readAllStandardError().toStdString();
    client.kill();
    client.waitForFinished();

    // Other sessions are served meanwhile.
    auto other = loggedIn(daemon->port(), database.password());
    EXPECT_EQ(other
                  ->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                  QStringLiteral("SELECT COUNT(*) AS N FROM GN_REXAN"), {})
                  .rows.value(0, 0)
                  .toInt(),
              20);
    other.reset();
    // Every session has ended once the daemon has stopped: what is written is final.
    daemon->stop();
    daemon.reset();
    const int added = database.auditRows() - before;
    if (QLatin1String(GetParam().mode) == u"half") {
        EXPECT_EQ(added, 0);
    } else {
        EXPECT_TRUE(added == 0 || added == kRows) << added << " of " << kRows << " rows written";
    }
}

// A call cancelled again and again while it applies many rows, as the service does when its
// client goes or its time runs out: what it wrote is all of it or nothing.
class CancelledApplyTest : public ::testing::TestWithParam<TestEngine> {};

TEST_P(CancelledApplyTest, LeavesNothingHalfApplied) {
    constexpr int kRows = 4000;
    EngineDatabase database(GetParam());
    REQUIRE_ENGINE(database);
    std::unique_ptr<IAppServer> server = createAppServer(database.db().settings());
    QVariantList args{QVariantList{QStringLiteral("L"), kUser, database.password(),
                                   QStringLiteral("U"), 1, QStringLiteral("QGnRexan"),
                                   QStringLiteral("127.0.0.1"), QStringLiteral("LOCAL")},
                      QVariant(), QVariant()};
    ASSERT_EQ(server->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    const DataPacket shape = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM GN_LOGBO WHERE 1 = 0"), {});
    Delta delta;
    delta.tableName = shape.tableName;
    delta.keyFields = shape.keyFields;
    delta.fields = shape.fields;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < kRows; ++i) {
        const QVariantMap values{
            {QStringLiteral("LOG_TIPO"), QStringLiteral("E")},
            {QStringLiteral("LOG_USUA"), kUser},
            {QStringLiteral("LOG_FECH"), now},
            {QStringLiteral("LOG_TABL"), QStringLiteral("GN_REXAN")},
            {QStringLiteral("LOG_REGI"), QStringLiteral("RMT_LOGE: Anterior = %1").arg(i)},
            {QStringLiteral("LOG_DIPM"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("LOG_NMBM"), QStringLiteral("cancelado")},
            {QStringLiteral("COD_EMPL"), double(i)},
        };
        DeltaRow row;
        row.kind = TUpdateKind::ukInsert;
        for (const FieldInfo& f : delta.fields) {
            row.newValues.append(values.value(f.name));
            row.changed.append(values.contains(f.name));
        }
        delta.rows.append(std::move(row));
    }
    // Cancels as the service sends them, from a single one to a stream of them, starting at
    // moments spread over the apply: a statement is interrupted only while it runs.
    for (const int delayMs : {0, 2, 5, 10, 20, 40, 80}) {
        SCOPED_TRACE(delayMs);
        const int before = database.auditRows();
        std::atomic<bool> done{false};
        std::thread canceller([&] {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
            while (!done && std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
            // A short burst: the statement running then is interrupted, the next ones run.
            const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
            while (!done && std::chrono::steady_clock::now() < stop) {
                server->cancelCall();
                std::this_thread::yield();
            }
        });
        bool refused = false;
        try {
            refused = !server->AS_ApplyUpdates(QStringLiteral("DtsPTemporal"), delta, -1).ok();
        } catch (const std::exception&) {
            refused = true;
        }
        done = true;
        canceller.join();
        const int added = database.auditRows() - before;
        EXPECT_TRUE(added == 0 || added == kRows) << added << " of " << kRows << " rows written";
        EXPECT_EQ(refused, added == 0) << "a refused apply wrote nothing, an accepted one all";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CancelledApplyTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const auto& row) { return engineName(row.param); });

INSTANTIATE_TEST_SUITE_P(Engines, KilledClientTest,
                         ::testing::Values(KilledClientCase{TestEngine::Sqlite, "half"},
                                           KilledClientCase{TestEngine::Sqlite, "whole"},
                                           KilledClientCase{TestEngine::Postgresql, "half"},
                                           KilledClientCase{TestEngine::Postgresql, "whole"}),
                         [](const ::testing::TestParamInfo<KilledClientCase>& param) {
                             return engineName(param.param.engine) + "_" + param.param.mode;
                         });

// `tarvik-appserver serve` on the database, as a real process.
class ServeProgram {
public:
    ServeProgram(const DatabaseSettings& db, quint16 port) {
        const QString file = m_dir.filePath(QStringLiteral("appserver.ini"));
        QFile ini(file);
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        QString text = appserver::testing::databaseSection(db);
        text += QStringLiteral("[Server]\nPort=%1\n").arg(port);
        ini.write(text.toUtf8());
        ini.close();
        m_process.setProgram(QStringLiteral(TARVIK_APPSERVER_PROGRAM));
        m_process.setArguments({QStringLiteral("serve"), QStringLiteral("--settings"), file});
    }
    ~ServeProgram() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    quint16 start() {
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted());
        static const QRegularExpression listening(QStringLiteral("Escuchando en [^:]+:(\\d+)"));
        const QString seen = waitForLine(m_process, QStringLiteral("Escuchando"));
        const auto match = listening.match(seen);
        EXPECT_TRUE(match.hasMatch())
            << seen.toStdString() << m_process.readAllStandardError().toStdString();
        return quint16(match.captured(1).toUInt());
    }
    void kill() {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Whether a session of the service holds a transaction open.
bool applyInFlight(TestDatabase& db) {
    QSqlQuery q(db.direct());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                          "current_database() AND pid <> pg_backend_pid() AND xact_start IS NOT "
                          "NULL AND backend_type = 'client backend'"));
    return q.next() && q.value(0).toInt() > 0;
}

// Applies a delta of `rows` audit inserts through a new session; `sent` is set just
// before the call. Throws Exception.
void apply(quint16 port, const QString& password, int rows, std::atomic<bool>& sent,
           bool& applied) {
    auto server = loggedIn(port, password);
    const DataPacket shape = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM GN_LOGBO WHERE 1 = 0"), {});
    Delta delta;
    delta.tableName = shape.tableName;
    delta.fields = shape.fields;
    for (int i = 0; i < rows; ++i) {
        DeltaRow row;
        row.kind = TUpdateKind::ukInsert;
        for (const FieldInfo& f : shape.fields) {
            const bool set = f.name == u"LOG_TIPO" || f.name == u"LOG_REGI";
            row.newValues.append(f.name == u"LOG_TIPO" ? QVariant(QStringLiteral("E"))
                                 : set                 ? QVariant(QString::number(i))
                                                       : QVariant());
            row.changed.append(set);
        }
        delta.rows.append(std::move(row));
    }
    sent = true;
    applied = server->AS_ApplyUpdates(QStringLiteral("DtsPTemporal"), delta, -1).ok();
}

TEST(KilledServerTest, OnPostgresqlLosesNoCommittedRowAndARestartServesAtOnce) {
    constexpr int kRows = 30000;
    EngineDatabase database(TestEngine::Postgresql);
    REQUIRE_ENGINE(database);
    const int before = database.auditRows();
    auto serve = std::make_unique<ServeProgram>(database.db().settings(), 0);
    const quint16 port = serve->start();

    // One session applies a large delta on its own thread while the service is killed.
    std::atomic<bool> sent{false};
    std::atomic<bool> finished{false};
    bool applied = false;
    QString failure;
    std::thread client([&] {
        try {
            apply(port, database.password(), kRows, sent, applied);
        } catch (const Exception& e) {
            failure = e.message();
        }
        finished = true;
    });
    while (!finished && !(sent && applyInFlight(database.db()))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    serve->kill();
    client.join();

    // Either the whole delta was committed and answered, or none of it is there and the
    // client was told the connection was lost.
    const int added = database.auditRows() - before;
    if (applied) {
        EXPECT_EQ(added, kRows);
    } else {
        EXPECT_EQ(failure, kLost.arg(port));
        EXPECT_EQ(added, 0);
    }

    serve = std::make_unique<ServeProgram>(database.db().settings(), port);
    EXPECT_EQ(serve->start(), port);
    auto again = loggedIn(port, database.password());
    EXPECT_EQ(again
                  ->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                  QStringLiteral("SELECT COUNT(*) AS N FROM GN_LOGBO"), {})
                  .rows.value(0, 0)
                  .toInt(),
              before + added);
}

} // namespace
} // namespace tarvik::appserver::net::test
