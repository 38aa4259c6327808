// A hostile logged-in client against the real `tarvik-appserver serve` on both
// engines: over the network each session reaches the same confinement as in-process.
#include "TestDatabase.h"

#include "appserver/core/PasswordHash.h"
#include "appserver/net/RemoteAppServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tarvik::appserver::net::test {
namespace {
using appserver::testing::TestDatabase;
using appserver::testing::TestEngine;

// The service as an installation runs it, on a free loopback port.
class Service {
public:
    explicit Service(const DatabaseSettings& db) {
        const QString file = m_dir.filePath(QStringLiteral("appserver.ini"));
        QFile ini(file);
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        QString text = appserver::testing::databaseSection(db);
        text += QStringLiteral("[Server]\nPort=0\n");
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

INSTANTIATE_TEST_SUITE_P(Engines, ServeAttackTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const auto& param) {
                             return std::string(param.param == TestEngine::Sqlite ? "Sqlite"
                                                                                  : "Postgresql");
                         });

} // namespace
} // namespace tarvik::appserver::net::test
