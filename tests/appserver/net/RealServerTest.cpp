#include "DaemonFixture.h"

#include "appserver/AppServer.h"
#include "appserver/net/RemoteAppServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::appserver::net::test {
namespace {

const QString kPassword = QStringLiteral("prueba-remota-1");

QVariant login(IAppServer& server, const QString& user, QVariantList& args) {
    args = {QVariantList{QStringLiteral("L"), user, kPassword, QStringLiteral("U"), 1,
                         QStringLiteral("GNREXAN"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("DCOM")},
            QVariant(), QVariant()};
    return server.invoke(QStringLiteral("ProgramLogin"), args);
}

// The in-process server on SQLite and the same server behind the network service must
// answer alike.
class RealServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db.engine = QStringLiteral("sqlite");
        m_db.path = m_dir.filePath(QStringLiteral("remote.sqlite"));
        initDatabase(m_db);
        DemoOptions options;
        options.rexanRows = 3000;
        options.password = kPassword;
        m_user = fillDemoData(m_db, options).users.value(0).code;
        m_daemon = std::make_unique<DaemonThread>(loopbackSettings(),
                                                  [db = m_db] { return createAppServer(db); });
    }
    std::unique_ptr<RemoteAppServer> remote() const {
        RemoteSettings s;
        s.port = m_daemon->port();
        return std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), s);
    }

    QTemporaryDir m_dir;
    DatabaseSettings m_db;
    QString m_user;
    std::unique_ptr<DaemonThread> m_daemon;
};

TEST_F(RealServerTest, LoginAndOpenGiveTheSameAnswersRemotely) {
    auto local = createAppServer(m_db);
    auto far = remote();
    QVariantList localArgs;
    QVariantList farArgs;
    EXPECT_EQ(login(*far, m_user, farArgs), login(*local, m_user, localArgs));
    ASSERT_EQ(farArgs.size(), localArgs.size());
    const QVariantList localData = localArgs[1].toList();
    const QVariantList farData = farArgs[1].toList();
    ASSERT_EQ(farData.size(), localData.size());
    for (int i = 0; i < localData.size(); ++i) {
        // The server date is read twice, a moment apart.
        if (localData[i].metaType().id() != QMetaType::QDateTime) {
            EXPECT_EQ(farData[i], localData[i]) << "item " << i;
        }
    }
    EXPECT_EQ(far->AS_GetProviderNames(), local->AS_GetProviderNames());

    const QString sql = QStringLiteral("SELECT * FROM GN_REXAN");
    const DataPacket a = local->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), sql, {});
    const DataPacket b = far->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), sql, {});
    EXPECT_EQ(b.fields, a.fields);
    EXPECT_EQ(b.keyFields, a.keyFields);
    ASSERT_EQ(b.rows.rowCount(), a.rows.rowCount());
    for (qsizetype r = 0; r < a.rows.rowCount(); ++r) {
        ASSERT_EQ(b.rows.row(r), a.rows.row(r)) << "row " << r;
    }
}

TEST_F(RealServerTest, AServerErrorKeepsItsThreeTexts) {
    auto local = createAppServer(m_db);
    auto far = remote();
    QVariantList args;
    login(*local, m_user, args);
    login(*far, m_user, args);
    const QString bad = QStringLiteral("SELECT * FROM NO_EXISTE");
    ServerError localError;
    ServerError farError;
    try {
        local->AS_GetRecords(QStringLiteral("DtsPTemporal"), bad, {});
    } catch (const EServerError& e) {
        localError = e.error();
    }
    try {
        far->AS_GetRecords(QStringLiteral("DtsPTemporal"), bad, {});
    } catch (const EServerError& e) {
        farError = e.error();
    }
    EXPECT_FALSE(localError.message.isEmpty());
    EXPECT_EQ(farError.message, localError.message);
    EXPECT_EQ(farError.engineMessage, localError.engineMessage);
    EXPECT_EQ(farError.statement, localError.statement);
    EXPECT_TRUE(far->isConnected());
}

} // namespace
} // namespace tarvik::appserver::net::test
