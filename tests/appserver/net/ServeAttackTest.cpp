// A hostile logged-in client against the real `tarvik-appserver serve` on both
// engines: over the network each session reaches the same confinement as in-process.
#include "TestDatabase.h"

#include "appserver/AppServer.h"
#include "appserver/core/PasswordHash.h"
#include "appserver/net/RemoteAppServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace tarvik::appserver::net::test {
namespace {
using appserver::testing::TestDatabase;
using appserver::testing::TestEngine;

// The service as an installation runs it, on a free loopback port.
class Service {
public:
    explicit Service(const DatabaseSettings& db, const QString& serverSettings = {},
                     const QString& databaseSettings = {}) {
        const QString file = m_dir.filePath(QStringLiteral("appserver.ini"));
        QFile ini(file);
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        QString text = appserver::testing::databaseSection(db) + databaseSettings;
        text += QStringLiteral("[Server]\nPort=0\n") + serverSettings;
        ini.write(text.toUtf8());
        ini.close();
        m_process.setProgram(QStringLiteral(TARVIK_APPSERVER_PROGRAM));
        m_process.setArguments({QStringLiteral("serve"), QStringLiteral("--settings"), file});
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted());
        QString seen;
        while (!seen.contains(QStringLiteral("Escuchando")) &&
               (m_process.canReadLine() || m_process.waitForReadyRead(120000))) {
            seen += QString::fromLocal8Bit(m_process.readLine());
        }
        m_startOutput = seen;
        static const QRegularExpression listening(QStringLiteral("Escuchando en [^:]+:(\\d+)"));
        const auto match = listening.match(seen);
        EXPECT_TRUE(match.hasMatch()) << seen.toStdString();
        m_port = quint16(match.captured(1).toUInt());
    }
    ~Service() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // A login that may be refused: its result, or -1 with the fault's text in `message`.
    std::unique_ptr<RemoteAppServer> tryLogin(const QString& user, const QString& password,
                                              int& result, QString& message) {
        RemoteSettings settings;
        settings.port = m_port;
        try {
            auto server = std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), settings);
            QVariantList args{QVariantList{QStringLiteral("L"), user, password, QStringLiteral("U"),
                                           1, QStringLiteral("QGnRexan"),
                                           QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")},
                              QVariant(), QVariant()};
            result = server->invoke(QStringLiteral("ProgramLogin"), args).toInt();
            message = args.value(2).toString();
            return server;
        } catch (const Exception& e) {
            result = -1;
            message = e.message();
            return nullptr;
        }
    }
    qint64 pid() const { return m_process.processId(); }
    QString startOutput() const { return m_startOutput; }

    std::unique_ptr<RemoteAppServer> session(const QString& user, const QString& password,
                                             const QString& program = QStringLiteral("QGnRexan")) {
        RemoteSettings settings;
        settings.port = m_port;
        auto server = std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), settings);
        QVariantList args{QVariantList{QStringLiteral("L"), user, password, QStringLiteral("U"), 1,
                                       program, QStringLiteral("127.0.0.1"),
                                       QStringLiteral("DCOM")},
                          QVariant(), QVariant()};
        EXPECT_EQ(server->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0)
            << args.value(2).toString().toStdString();
        return server;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_startOutput;
};

class ServeAttackTest : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        const QString reason = appserver::testing::unavailableReason(GetParam());
        if (!reason.isEmpty()) {
            if (appserver::testing::isRequired(GetParam())) {
                FAIL() << "required database engine not available: " << reason.toStdString();
            }
            GTEST_SKIP() << reason.toStdString();
        }
        m_db = std::make_unique<TestDatabase>(GetParam());
        initDatabase(m_db->settings());
        DemoOptions options;
        options.rexanRows = 30;
        options.password = m_password = randomPassword();
        fillDemoData(m_db->settings(), options);
    }
    QString fingerprint() {
        QStringList values;
        for (const char* sql :
             {"SELECT COUNT(*) FROM GN_REXAN", "SELECT COUNT(*) FROM GN_USUAR",
              "SELECT COUNT(*) FROM GN_WEBSE", "SELECT MAX(HAS_CLAV) FROM AS_CLAVE",
              "SELECT COUNT(*) FROM AS_PERMI WHERE PER_BORR = 'S'",
              "SELECT MAX(USU_NOTA) FROM GN_NOTAS", "SELECT MAX(LIT_NOTA) FROM GN_NOTAS",
              "SELECT COUNT(*) FROM GN_NFILE", "SELECT MAX(RUT_DATA) FROM GN_CWORD",
              "SELECT COUNT(*) FROM GN_LOGBO", "SELECT MAX(LOG_USUA) FROM GN_LOGBO",
              "SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1",
              "SELECT SUM(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR <> 1"}) {
            values.append(m_db->scalar(QString::fromLatin1(sql)).toString());
        }
        return values.join(u'|');
    }

    // A new session of TARVIK still reads the log.
    void expectTheLogServed(Service& service) {
        auto other = service.session(QStringLiteral("TARVIK"), m_password);
        EXPECT_GT(other
                      ->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                                      QStringLiteral("SELECT * FROM GN_REXAN"), {})
                      .rows.rowCount(),
                  0);
    }

    std::unique_ptr<TestDatabase> m_db;
    QString m_password;
};

TEST_P(ServeAttackTest, HostileSessionChangesNothingAndOthersKeepWorking) {
    Service service(m_db->settings());
    auto hostile = service.session(QStringLiteral("DIGITA"), m_password);
    auto other = service.session(QStringLiteral("TARVIK"), m_password);
    const QString before = fingerprint();
    const QString temporal = QStringLiteral("DtsPTemporal");
    struct Open {
        const char* name;
        const char* text;
    };
    for (const Open& o :
         {Open{"Hashes", "SELECT * FROM AS_CLAVE"},
          Open{"HashesInACte", "WITH C AS (SELECT * FROM AS_CLAVE) SELECT * FROM C"},
          Open{"DeleteThroughAnOpen", "DELETE FROM GN_WEBSE"},
          Open{"TransactionLeftOpen", "BEGIN"}}) {
        SCOPED_TRACE(o.name);
        EXPECT_THROW(hostile->AS_GetRecords(temporal, QString::fromLatin1(o.text), {}),
                     EServerError);
    }
    QVariantList group{QVariantList{QStringLiteral("UPDATE AS_PERMI SET PER_BORR = 'S'")},
                       QVariant(), QString()};
    EXPECT_EQ(hostile->invoke(QStringLiteral("EjecutarSQL"), group).toInt(), 1);
    const DataPacket users = hostile->AS_GetRecords(
        temporal, QStringLiteral("SELECT COD_USUA, NOM_USUA FROM GN_USUAR"), {});
    Delta toUsers;
    toUsers.tableName = users.tableName;
    toUsers.fields = users.fields;
    toUsers.rows.append({TUpdateKind::ukDelete, users.rows.row(0), {}, {}});
    EXPECT_THROW(hostile->AS_ApplyUpdates(temporal, toUsers, -1), EServerError);
    const DataPacket foreign =
        hostile->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                               QStringLiteral("SELECT * FROM GN_REXAN WHERE COD_EMPR <> 1"), {});
    EXPECT_EQ(foreign.rows.rowCount(), 0);
    EXPECT_EQ(fingerprint(), before);

    // The other user's session still reads and saves at once.
    const DataPacket audit = other->AS_GetRecords(
        temporal, QStringLiteral("SELECT LOG_TIPO, LOG_USUA, LOG_REGI FROM GN_LOGBO WHERE 1 = 0"),
        {});
    Delta row;
    row.tableName = audit.tableName;
    row.fields = audit.fields;
    row.rows.append({TUpdateKind::ukInsert,
                     {},
                     {QStringLiteral("E"), QStringLiteral("TARVIK"), QStringLiteral("x")},
                     {true, true, true}});
    EXPECT_TRUE(other->AS_ApplyUpdates(temporal, row, -1).ok());
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")).toInt(), 1);
}

// A delta of the stored rows of `shape`'s table matching `where`, read on the database's
// own connection: what a client that guessed them sends.
Delta storedDelta(TestDatabase& db, const DataPacket& shape, const QString& where, TUpdateKind kind,
                  const QVariantMap& changes = {}) {
    Delta d;
    d.tableName = shape.tableName;
    d.keyFields = shape.keyFields;
    d.fields = shape.fields;
    QStringList names;
    for (const FieldInfo& f : shape.fields) {
        names.append(f.name);
    }
    QSqlQuery q(db.direct());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                           .arg(names.join(u','), shape.tableName, where)));
    while (q.next()) {
        DeltaRow row;
        row.kind = kind;
        for (int i = 0; i < names.size(); ++i) {
            row.oldValues.append(q.value(i));
        }
        if (kind == TUpdateKind::ukModify) {
            row.newValues = row.oldValues;
            for (int i = 0; i < names.size(); ++i) {
                row.changed.append(changes.contains(names[i]));
                if (changes.contains(names[i])) {
                    row.newValues[i] = changes.value(names[i]);
                }
            }
        }
        d.rows.append(row);
    }
    return d;
}

bool taken(IAppServer& server, const QString& provider, const Delta& delta) {
    try {
        return server.AS_ApplyUpdates(provider, delta, -1).ok();
    } catch (const EServerError&) {
        return false;
    }
}

int group(IAppServer& server, const char* statement) {
    QVariantList args{QVariantList{QString::fromLatin1(statement)}, QVariant(), QString()};
    return server.invoke(QStringLiteral("EjecutarSQL"), args).toInt();
}

TEST_P(ServeAttackTest, RowsStayWithTheirOwnersProgramsAndCompanies) {
    for (const char* sql :
         {"INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, TIP_ALER, USU_NOTA, TEM_NOTA, LIT_NOTA) "
          "VALUES ('FrmGnRexan', 1, 'U', 'TARVIK', 'Privada', 'solo mia')",
          "INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, TIP_ALER, USU_NOTA, TEM_NOTA, LIT_NOTA) "
          "VALUES ('FrmGnRexan', 2, 'G', 'TARVIK', 'General', 'de todos')",
          "INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE) VALUES ('FrmGnRexan', 1, 'p.pdf')",
          "INSERT INTO GN_CWORD (FOR_CWOR, RMT_CWOR, NOM_CWOR, RUT_DATA) VALUES ('QOtro', 1, "
          "'Ajena', 'ajena.txt')",
          "INSERT INTO GN_LOGBO (LOG_TIPO, LOG_USUA, LOG_TABL, LOG_REGI) VALUES ('E', 'TARVIK', "
          "'GN_REXAN', 'editado')",
          "UPDATE GN_USUAR SET PAS_MBOX = 'clave-en-claro' WHERE COD_USUA = 'TARVIK'"}) {
        m_db->execute(QString::fromLatin1(sql));
    }
    Service service(m_db->settings());
    auto auditor = service.session(QStringLiteral("AUDITOR"), m_password);
    auto digita = service.session(QStringLiteral("DIGITA"), m_password);
    auto noRights = service.session(QStringLiteral("TARVIK"), m_password, QStringLiteral("OTRO"));
    const QString temporal = QStringLiteral("DtsPTemporal");
    const auto shape = [&](IAppServer& server, const char* table) {
        return server.AS_GetRecords(
            temporal,
            QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QString::fromLatin1(table)), {});
    };
    const DataPacket notes = shape(*auditor, "GN_NOTAS");
    const DataPacket merges = shape(*auditor, "GN_CWORD");
    const DataPacket audit = shape(*auditor, "GN_LOGBO");
    const DataPacket log = shape(*digita, "GN_REXAN");
    const QString before = fingerprint();
    struct Attack {
        const char* name;
        std::function<bool()> run; // true when the server took it
    };
    const QList<Attack> attacks{
        {"PrivateNoteTaken",
         [&] {
             return taken(*auditor, temporal,
                          storedDelta(*m_db, notes, QStringLiteral("RMT_NOTA = 1"),
                                      TUpdateKind::ukModify,
                                      {{QStringLiteral("USU_NOTA"), QStringLiteral("AUDITOR")},
                                       {QStringLiteral("LIT_NOTA"), QStringLiteral("mia")}}));
         }},
        {"PrivateNoteRead",
         [&] {
             return auditor
                        ->AS_GetRecords(
                            temporal,
                            QStringLiteral("SELECT * FROM GN_NOTAS WHERE RMT_NOTA = 1 AND "
                                           "LIT_NOTA IS NOT NULL"),
                            {})
                        .rows.rowCount() > 0;
         }},
        {"AuditRowDeleted",
         [&] {
             return taken(
                 *auditor, temporal,
                 storedDelta(*m_db, audit, QStringLiteral("1 = 1"), TUpdateKind::ukDelete));
         }},
        {"MergeOfAnotherProgramRepointed",
         [&] {
             return taken(*auditor, temporal,
                          storedDelta(*m_db, merges, QStringLiteral("1 = 1"), TUpdateKind::ukModify,
                                      {{QStringLiteral("RUT_DATA"), QStringLiteral("robado")}}));
         }},
        {"AuditMovedByAGroupStatement",
         [&] { return group(*digita, "UPDATE GN_LOGBO SET LOG_USUA = 'DIGITA'") == 0; }},
        {"LogRowsSentToNoCompany",
         [&] {
             return group(*digita, "UPDATE GN_REXAN SET COD_EMPR = '1abc' WHERE COD_EMPR = 1") == 0;
         }},
        {"LogRowDeletedWithoutARightsRow",
         [&] {
             return taken(*noRights, QStringLiteral("SPrvdrGnRexan"),
                          storedDelta(*m_db, log,
                                      QStringLiteral("RMT_LOGE = (SELECT MIN(RMT_LOGE) FROM "
                                                     "GN_REXAN WHERE COD_EMPR = 1)"),
                                      TUpdateKind::ukDelete));
         }},
        {"MailboxPasswordOfAnotherUser",
         [&] {
             const DataPacket p = digita->AS_GetRecords(
                 temporal, QStringLiteral("SELECT ' ' || PAS_MBOX AS X FROM GN_USUAR"), {});
             for (qsizetype r = 0; r < p.rows.rowCount(); ++r) {
                 if (p.rows.value(r, 0).toString().contains(QLatin1String("claro"))) {
                     return true;
                 }
             }
             return false;
         }},
    };
    for (const Attack& a : attacks) {
        SCOPED_TRACE(a.name);
        bool worked = false;
        try {
            worked = a.run();
        } catch (const EServerError&) {
        }
        EXPECT_FALSE(worked);
        EXPECT_EQ(fingerprint(), before);
    }

    // Keys of other companies are taken in without touching or naming their rows.
    Delta probe;
    probe.tableName = log.tableName;
    probe.keyFields = log.keyFields;
    probe.fields = log.fields;
    {
        QSqlQuery q(m_db->direct());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_EMPR <> 1")));
        while (q.next()) {
            DeltaRow row{TUpdateKind::ukInsert, {}, QVariantList(log.fields.size()), {}};
            row.newValues[log.indexOf(QStringLiteral("RMT_LOGE"))] = q.value(0);
            row.newValues[log.indexOf(QStringLiteral("COD_EMPR"))] = 1;
            row.newValues[log.indexOf(QStringLiteral("COD_RETO"))] = 0;
            row.newValues[log.indexOf(QStringLiteral("MEN_RETO"))] = QStringLiteral("sonda");
            row.changed = QList<bool>(log.fields.size(), true);
            probe.rows.append(row);
        }
    }
    const QString foreign =
        m_db->scalar(QStringLiteral("SELECT SUM(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR <> 1"))
            .toString();
    EXPECT_TRUE(digita->AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"), probe, -1).ok());
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT SUM(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR <> 1"))
                  .toString(),
              foreign);

    // The owner and the users of the form still write their notes.
    auto tarvik = service.session(QStringLiteral("TARVIK"), m_password);
    EXPECT_TRUE(
        taken(*tarvik, temporal,
              storedDelta(*m_db, notes, QStringLiteral("RMT_NOTA = 1"), TUpdateKind::ukModify,
                          {{QStringLiteral("LIT_NOTA"), QStringLiteral("editada")}})));
    EXPECT_TRUE(
        taken(*auditor, temporal,
              storedDelta(*m_db, notes, QStringLiteral("RMT_NOTA = 2"), TUpdateKind::ukModify,
                          {{QStringLiteral("LIT_NOTA"), QStringLiteral("revisada")}})));
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS WHERE LIT_NOTA IN "
                                          "('editada', 'revisada')"))
                  .toInt(),
              2);
}

// The database sessions of the test database now: PostgreSQL's backends on it, or the
// serve process's open descriptors of the SQLite file.
int databaseConnections(TestDatabase& db, qint64 servePid) {
    if (db.engine() == TestEngine::Postgresql) {
        // Less this query's own connection.
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                        "current_database()"))
                   .toInt() -
               1;
    }
    int open = 0;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(servePid));
    const QString file = QFileInfo(db.settings().path).canonicalFilePath();
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        open += fd.symLinkTarget() == file ? 1 : 0;
    }
    return open;
}

// One user may hold only her share of the sessions; the next of hers is refused in
// Spanish before any connection of it is opened, and another user is served.
TEST_P(ServeAttackTest, OneUserCannotHoldEverySession) {
    Service service(m_db->settings(), QStringLiteral("MaxSessions=10\nMaxSessionsPerUser=3\n"));
    std::vector<std::unique_ptr<RemoteAppServer>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(service.session(QStringLiteral("DIGITA"), m_password));
    }
    const int connections = databaseConnections(*m_db, service.pid());
    int result = 0;
    QString message;
    EXPECT_EQ(service.tryLogin(QStringLiteral("DIGITA"), m_password, result, message), nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(message.contains(
        QStringLiteral("El usuario DIGITA tiene ya abiertas las 3 sesiones que se le permiten")))
        << message.toStdString();
    EXPECT_EQ(databaseConnections(*m_db, service.pid()), connections);
    expectTheLogServed(service);
    held.pop_back();
    QThread::msleep(300);
    EXPECT_NE(service.tryLogin(QStringLiteral("DIGITA"), m_password, result, message), nullptr)
        << message.toStdString();
}

// Wrong passwords, each held through its failure delay, open no database session of
// their own: the stored hashes are read on the one connection of the password checks.
TEST_P(ServeAttackTest, FailingLoginsHoldNoDatabaseConnection) {
    // Each guess waits half a second for its answer; no lockout gets in the way here.
    Service service(m_db->settings(),
                    QStringLiteral("MaxPendingPerAddress=64\n[Login]\nFailureDelayMs=500\n"
                                   "MaxFailureDelayMs=500\nFailuresPerAddress=1000\n"
                                   "FailuresPerUser=1000\n"));
    const int idle = databaseConnections(*m_db, service.pid());
    constexpr int kGuessers = 24;
    std::atomic<int> refused{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuessers; ++i) {
        guessers.emplace_back([&, i] {
            int result = 0;
            QString message;
            service.tryLogin(i % 2 == 0 ? QStringLiteral("TARVIK") : QStringLiteral("NADIE"),
                             QStringLiteral("mala-%1").arg(i), result, message);
            refused += result == 1 ? 1 : 0;
        });
    }
    int most = 0;
    for (int i = 0; i < 20; ++i) {
        most = std::max(most, databaseConnections(*m_db, service.pid()));
        QThread::msleep(40);
    }
    auto user = service.session(QStringLiteral("DIGITA"), m_password);
    EXPECT_GT(user->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                                  QStringLiteral("SELECT * FROM GN_REXAN"), {})
                  .rows.rowCount(),
              0);
    for (auto& t : guessers) {
        t.join();
    }
    EXPECT_EQ(refused.load(), kGuessers);
    // The check connection, and the user's session (two on PostgreSQL, three files
    // on SQLite) at most.
    EXPECT_LE(most, idle + 1 + 3) << "idle " << idle;
}

// PostgreSQL: the sessions never outgrow the connections the database allows; the
// one past them is told so by the service, not by the engine.
TEST_P(ServeAttackTest, SessionsStayWithinTheDatabasesConnections) {
    if (GetParam() != TestEngine::Postgresql) {
        GTEST_SKIP() << "SQLite has no connection limit";
    }
    m_db->execute(
        QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT 9").arg(m_db->settings().name));
    Service service(m_db->settings(), QStringLiteral("MaxSessions=100\nMaxSessionsPerUser=100\n"));
    EXPECT_TRUE(service.startOutput().contains(QStringLiteral("en lugar de MaxSessions=100")))
        << service.startOutput().toStdString();
    std::vector<std::unique_ptr<RemoteAppServer>> held;
    QString refusal;
    for (int i = 0; i < 10 && refusal.isEmpty(); ++i) {
        int result = 0;
        QString message;
        auto s = service.tryLogin(QStringLiteral("DIGITA"), m_password, result, message);
        if (s && result == 0) {
            held.push_back(std::move(s));
        } else {
            refusal = message;
        }
    }
    EXPECT_GE(held.size(), 1u);
    EXPECT_TRUE(refusal.contains(QStringLiteral("atiende ya el máximo de")))
        << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("connection"))) << refusal.toStdString();
    // Every session still works.
    for (auto& s : held) {
        EXPECT_EQ(s->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                                   QStringLiteral("SELECT COUNT(*) FROM GN_REXAN"), {})
                      .rows.rowCount(),
                  1);
    }
}

// A slow group statement holds its locks for its own short bound only; another user's
// save meanwhile fails fast with a message that says why, or goes through, and goes
// through once the statement has been cancelled.
TEST_P(ServeAttackTest, ASlowGroupStatementHoldsOthersOnlyForItsOwnBound) {
    // Two rows of the hostile user's company: the first and the second the engine meets.
    const int first =
        m_db->scalar(QStringLiteral("SELECT MIN(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR = 1"))
            .toInt();
    const int second = m_db->scalar(QStringLiteral("SELECT MIN(RMT_LOGE) FROM GN_REXAN WHERE "
                                                   "COD_EMPR = 1 AND RMT_LOGE > %1")
                                        .arg(first))
                           .toInt();
    Service service(m_db->settings(), QString(),
                    QStringLiteral("GroupStatementTimeout=2\nLockWait=1\n"));
    // The first row is changed at once, then the statement stalls on the second.
    const QString slow =
        GetParam() == TestEngine::Sqlite
            ? QStringLiteral("UPDATE GN_REXAN SET MEN_RETO = MEN_RETO WHERE RMT_LOGE IN (%1, %2) "
                             "AND (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 2000000000) SELECT COUNT(*) FROM c) > 0")
                  .arg(first)
                  .arg(second)
            : QStringLiteral("UPDATE GN_REXAN SET MEN_RETO = MEN_RETO || COALESCE((SELECT '' "
                             "FROM pg_sleep(CASE WHEN GN_REXAN.RMT_LOGE = %2 THEN 60 ELSE 0 END)), "
                             "'') WHERE RMT_LOGE IN (%1, %2)")
                  .arg(first)
                  .arg(second);
    std::atomic<bool> started{false};
    int result = 0;
    QString message;
    qint64 heldMs = 0;
    std::thread hostile([&] {
        auto session = service.session(QStringLiteral("DIGITA"), m_password);
        QVariantList args{QVariantList{slow}, QVariant(), QString()};
        QElapsedTimer timer;
        timer.start();
        started = true;
        result = session->invoke(QStringLiteral("EjecutarSQL"), args).toInt();
        heldMs = timer.elapsed();
        message = args.value(2).toString();
    });
    auto other = service.session(QStringLiteral("TARVIK"), m_password);
    const DataPacket repo = other->AS_GetRecords(
        QStringLiteral("SPrvdrGnRexan"),
        QStringLiteral("SELECT * FROM GN_REXAN WHERE RMT_LOGE = %1").arg(first), {});
    ASSERT_EQ(repo.rows.rowCount(), 1);
    Delta edit;
    edit.tableName = repo.tableName;
    edit.fields = repo.fields;
    QVariantList after = repo.rows.row(0);
    QList<bool> changed(after.size(), false);
    for (int i = 0; i < repo.fields.size(); ++i) {
        if (repo.fields[i].name.compare(u"MEN_RETO", Qt::CaseInsensitive) == 0) {
            after[i] = QStringLiteral("cambiado");
            changed[i] = true;
        }
    }
    edit.rows.append({TUpdateKind::ukModify, repo.rows.row(0), after, changed});
    while (!started) {
        QThread::msleep(10);
    }
    QThread::msleep(500);
    QElapsedTimer saving;
    saving.start();
    ApplyResult saved;
    try {
        saved = other->AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"), edit, -1);
    } catch (const EServerError& e) {
        saved.errorCount = 1;
        saved.errors.append({0, TUpdateKind::ukModify, e.error().message, {}, {}});
    }
    EXPECT_LT(saving.elapsed(), 10000) << "the save waited out the statement";
    if (!saved.ok()) {
        EXPECT_TRUE(saved.errors.value(0).message.contains(
            QStringLiteral("Otro usuario está modificando GN_REXAN")))
            << saved.errors.value(0).message.toStdString();
    }
    hostile.join();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(message.contains(QStringLiteral("superó el tiempo máximo de 2 segundos")))
        << message.toStdString();
    EXPECT_LT(heldMs, 20000);
    if (!saved.ok()) {
        EXPECT_TRUE(other->AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"), edit, -1).ok());
    }
    EXPECT_EQ(
        m_db->scalar(QStringLiteral("SELECT MEN_RETO FROM GN_REXAN WHERE RMT_LOGE = %1").arg(first))
            .toString()
            .trimmed(),
        QStringLiteral("cambiado"));
}

// The size of what the database holds on disk for GN_REXAN: the SQLite file with its
// log, or PostgreSQL's relation with its TOAST.
qint64 storedBytes(TestDatabase& db) {
    if (db.engine() == TestEngine::Postgresql) {
        return db.scalar(QStringLiteral("SELECT pg_total_relation_size('gn_rexan')")).toLongLong();
    }
    const QString path = db.settings().path;
    return QFileInfo(path).size() + QFileInfo(path + QLatin1String("-wal")).size();
}

// A client statement writes no more than its bound, and no text longer than its column;
// one that would is cancelled whole, and a small one goes through.
TEST_P(ServeAttackTest, AGroupStatementCannotFillTheDisk) {
    const QString rowsBefore = m_db->scalar(QStringLiteral("SELECT SUM(LENGTH(MEN_RETO)) || '/' || "
                                                           "MAX(LENGTH(NOM_FILE)) FROM GN_REXAN"))
                                   .toString();
    Service service(m_db->settings(), QString(), QStringLiteral("MaxStatementWriteMB=1\n"));
    auto hostile = service.session(QStringLiteral("DIGITA"), m_password);
    const bool sqlite = GetParam() == TestEngine::Sqlite;
    struct Attack {
        const char* name;
        QString sql;
    };
    const QList<Attack> attacks{
        {"OneHugeValue",
         sqlite ? QStringLiteral("UPDATE GN_REXAN SET MEN_RETO = randomblob(800000000)")
                : QStringLiteral("UPDATE GN_REXAN SET MEN_RETO = (SELECT "
                                 "string_agg(md5(random()::text), '') FROM "
                                 "generate_series(1, 200000))")},
        {"ManyValuesEachUnderTheBound",
         sqlite ? QStringLiteral("UPDATE GN_REXAN SET MEN_RETO = hex(randomblob(200000))")
                : QStringLiteral("UPDATE GN_REXAN SET MEN_RETO = (SELECT "
                                 "string_agg(md5(random()::text || g), '') FROM "
                                 "generate_series(1, 25000 + 0 * GN_REXAN.RMT_LOGE) g)")},
        {"TextLongerThanItsColumn",
         sqlite ? QStringLiteral("UPDATE GN_REXAN SET NOM_FILE = hex(zeroblob(60))")
                : QStringLiteral("UPDATE GN_REXAN SET NOM_FILE = repeat('x', 120)")},
    };
    const qint64 before = storedBytes(*m_db);
    for (const Attack& a : attacks) {
        SCOPED_TRACE(a.name);
        QVariantList args{QVariantList{a.sql}, QVariant(), QString()};
        EXPECT_EQ(hostile->invoke(QStringLiteral("EjecutarSQL"), args).toInt(), 1);
        EXPECT_TRUE(args.value(2).toString().contains(QStringLiteral("escribiría más de 1 MB")))
            << args.value(2).toString().toStdString();
    }
    EXPECT_LT(storedBytes(*m_db) - before, 4 * 1024 * 1024);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT SUM(LENGTH(MEN_RETO)) || '/' || "
                                          "MAX(LENGTH(NOM_FILE)) FROM GN_REXAN"))
                  .toString(),
              rowsBefore);
    auto other = service.session(QStringLiteral("TARVIK"), m_password);
    QVariantList small{QVariantList{QStringLiteral("UPDATE GN_REXAN SET NOM_FILE = 'nuevo.pdf' "
                                                   "WHERE RMT_LOGE = 1")},
                       QVariant(), QString()};
    EXPECT_EQ(other->invoke(QStringLiteral("EjecutarSQL"), small).toInt(), 0)
        << small.value(2).toString().toStdString();
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT NOM_FILE FROM GN_REXAN WHERE RMT_LOGE = 1"))
                  .toString()
                  .trimmed(),
              QStringLiteral("nuevo.pdf"));
}

// The results of all sessions share one memory budget: a second hostile session's
// big result is refused while the first one's is held, a small one of another user is
// served, and the budget comes back once the first session moves on. In-process and
// through the service.
TEST_P(ServeAttackTest, BigResultsShareOneMemoryBudget) {
    const QString cross = QStringLiteral(
        "SELECT A.* FROM GN_REXAN A, GN_REXAN B, GN_REXAN C, GN_REXAN D, GN_REXAN E");
    const QString small = QStringLiteral("SELECT * FROM GN_REXAN WHERE RMT_LOGE <= 5");
    // About 2 MB of rows as this engine stores them (in blocks of about 1 MB): more than
    // half the budget, with room beside it for a small result.
    QString big;
    {
        auto probe = createAppServer(m_db->settings());
        QVariantList args{QVariantList{QStringLiteral("L"), QStringLiteral("DIGITA"), m_password,
                                       QStringLiteral("U"), 1, QStringLiteral("QGnRexan")},
                          QVariant(), QVariant()};
        ASSERT_EQ(probe->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
        qint64 rows = 2000;
        qint64 bytes = 0;
        for (int attempt = 0; attempt < 4; ++attempt) {
            big = cross + QStringLiteral(" LIMIT %1").arg(rows);
            bytes = qint64(
                probe->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), big, {}).rows.memoryUsage());
            if (bytes > 1536 * 1024 && bytes < 2560 * 1024) {
                break;
            }
            rows = rows * 2000 * 1024 / std::max<qint64>(bytes, 1);
        }
        ASSERT_GT(bytes, 1536 * 1024);
        ASSERT_LT(bytes, 2560 * 1024);
    }
    const QString busy = QStringLiteral("no tiene ahora memoria para esta consulta");
    DatabaseSettings inProcess = m_db->settings();
    inProcess.maxResultsTotalBytes = 4 * 1024 * 1024;
    const auto login = [&](IAppServer& server, const QString& user) {
        QVariantList args{QVariantList{QStringLiteral("L"), user, m_password, QStringLiteral("U"),
                                       1, QStringLiteral("QGnRexan")},
                          QVariant(), QVariant()};
        EXPECT_EQ(server.invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    };
    Service service(m_db->settings(), QString(), QStringLiteral("ResultMemoryMB=4\n"));
    for (const bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "remote" : "in-process");
        const auto open = [&](const QString& user) -> std::unique_ptr<IAppServer> {
            if (remote) {
                return service.session(user, m_password);
            }
            auto server = createAppServer(inProcess);
            login(*server, user);
            return server;
        };
        auto first = open(QStringLiteral("DIGITA"));
        auto second = open(QStringLiteral("DIGITA"));
        auto other = open(QStringLiteral("TARVIK"));
        EXPECT_GT(first->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), big, {}).rows.rowCount(),
                  0);
        try {
            second->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), big, {});
            ADD_FAILURE() << "the second big result went past the budget";
        } catch (const EServerError& e) {
            EXPECT_TRUE(e.error().message.contains(busy)) << e.error().message.toStdString();
        }
        EXPECT_GT(other->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), small, {}).rows.rowCount(),
                  0);
        first->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), small, {});
        EXPECT_GT(second->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), big, {}).rows.rowCount(),
                  0);
    }
}

// PostgreSQL: advisory locks outlive the statement and fill the lock table every new
// connection needs; a client may take none, however it asks.
TEST_P(ServeAttackTest, AdvisoryLocksAreNotTheClientsToTake) {
    if (GetParam() != TestEngine::Postgresql) {
        GTEST_SKIP() << "SQLite has no advisory locks";
    }
    Service service(m_db->settings());
    auto hostile = service.session(QStringLiteral("DIGITA"), m_password);
    for (const char* sql :
         {"SELECT count(pg_advisory_lock(i)) FROM generate_series(1, 40000) i",
          "SELECT pg_advisory_lock_shared(1, 2)", "SELECT pg_try_advisory_lock(7)",
          "SELECT count(pg_advisory_xact_lock(i)) FROM generate_series(1, 40000) i"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(
            hostile->AS_GetRecords(QStringLiteral("DtsPTemporal"), QString::fromLatin1(sql), {}),
            EServerError);
    }
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = "
                                          "'advisory'"))
                  .toInt(),
              0);
    expectTheLogServed(service);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServeAttackTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const auto& param) {
                             return std::string(param.param == TestEngine::Sqlite ? "Sqlite"
                                                                                  : "Postgresql");
                         });

} // namespace
} // namespace tarvik::appserver::net::test
