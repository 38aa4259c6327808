// A hostile logged-in client against the real `tarvik-appserver serve` on both
// engines: over the network each session reaches the same confinement as in-process.
#include "TestDatabase.h"

#include "appserver/core/PasswordHash.h"
#include "appserver/net/RemoteAppServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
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

    std::unique_ptr<RemoteAppServer> session(const QString& user, const QString& password) {
        RemoteSettings settings;
        settings.port = m_port;
        auto server = std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), settings);
        QVariantList args{QVariantList{QStringLiteral("L"), user, password, QStringLiteral("U"), 1,
                                       QStringLiteral("QGnRexan"), QStringLiteral("127.0.0.1"),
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
              "SELECT COUNT(*) FROM AS_PERMI WHERE PER_BORR = 'S'"}) {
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

INSTANTIATE_TEST_SUITE_P(Engines, ServeAttackTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const auto& param) {
                             return std::string(param.param == TestEngine::Sqlite ? "Sqlite"
                                                                                  : "Postgresql");
                         });

} // namespace
} // namespace tarvik::appserver::net::test
