// The real server behind the service, on both engines, as hostile peers use it: no
// database session before a login, a blocked user kept out at every layer, and the
// argon2id checks of a login flood held to their number.
#include "DaemonFixture.h"
#include "TestDatabase.h"

#include "appserver/core/PasswordHash.h"
#include "appserver/net/RemoteAppServer.h"

#include <QSqlQuery>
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

class HostileRealServerTest : public ::testing::TestWithParam<TestEngine> {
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
        options.rexanRows = 20;
        options.password = m_password = randomPassword();
        fillDemoData(m_db->settings(), options);
        m_daemon = std::make_unique<DaemonThread>(
            loopbackSettings(), [s = m_db->settings()] { return createAppServer(s); });
    }
    void TearDown() override { configurePasswordHashing(PasswordHashSettings{}); }

    std::unique_ptr<RemoteAppServer> connect() const {
        RemoteSettings s;
        s.port = m_daemon->port();
        s.callTimeoutSeconds = 120;
        return std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), s);
    }
    static QVariantList loginArgs(const QString& password) {
        return {QVariantList{QStringLiteral("L"), kUser, password, QStringLiteral("U"), 1,
                             QStringLiteral("QGnRexan"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("DCOM")},
                QVariant(), QVariant()};
    }
    int backends() {
        return m_db
            ->scalar(QStringLiteral(
                "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"))
            .toInt();
    }

    std::unique_ptr<TestDatabase> m_db;
    QString m_password;
    std::unique_ptr<DaemonThread> m_daemon;
};

TEST_P(HostileRealServerTest, ConnectionsWithoutALoginOpenNoDatabaseSession) {
    if (GetParam() != TestEngine::Postgresql) {
        GTEST_SKIP() << "only PostgreSQL shows its sessions";
    }
    const int before = backends();
    std::vector<std::unique_ptr<RawClient>> hellos;
    for (int i = 0; i < 6; ++i) {
        hellos.push_back(std::make_unique<RawClient>(m_daemon->port()));
        hellos.back()->sendHello();
        EXPECT_FALSE(hellos.back()->readFrame().isEmpty());
    }
    {
        RawClient wrong(m_daemon->port());
        EXPECT_EQ(wrong.login(QStringLiteral("mala"), kUser), 1);
        EXPECT_EQ(backends(), before) << "a failed login kept its database session";
    }
    EXPECT_EQ(backends(), before);
    auto user = connect();
    QVariantList args = loginArgs(m_password);
    ASSERT_EQ(user->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    EXPECT_EQ(backends(), before + 1);
}

TEST_P(HostileRealServerTest, ABlockedUserIsLoggedInAtNoLayer) {
    QSqlQuery block(m_db->direct());
    ASSERT_TRUE(block.exec(QStringLiteral("UPDATE GN_USUAR SET BLO_USUA = 'S', MEN_BLOQ = "
                                          "'Bloqueado por el administrador' WHERE COD_USUA = '") +
                           kUser + QStringLiteral("'")));
    auto remote = connect();
    QVariantList args = loginArgs(m_password);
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
    EXPECT_FALSE(remote->isConnected());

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

// Logins that all start at once; returns their results (-1 for a refusal raised as an
// error, whose message goes to `refusals`) and the most checks seen running at once.
struct FloodOutcome {
    std::vector<int> results;
    QStringList refusals;
    int mostRunning = 0;
    int mostWaiting = 0;
};

FloodOutcome loginFlood(const std::vector<std::unique_ptr<RemoteAppServer>>& clients,
                        const QString& password) {
    FloodOutcome out;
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
    while (ready < int(clients.size())) {
        std::this_thread::yield();
    }
    go = true;
    for (auto& t : threads) {
        t.join();
    }
    done = true;
    monitor.join();
    for (const QString& m : messages) {
        if (!m.isEmpty()) {
            out.refusals.append(m);
        }
    }
    return out;
}

TEST_P(HostileRealServerTest, AtMostTheConfiguredArgonChecksRunAtOnceTheRestWaitTheirTurn) {
    if (GetParam() != TestEngine::Sqlite) {
        GTEST_SKIP() << "the checks do not depend on the engine";
    }
    PasswordHashSettings settings;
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

TEST_P(HostileRealServerTest, LoginsBeyondAFullQueueAreRefusedAsBusy) {
    if (GetParam() != TestEngine::Sqlite) {
        GTEST_SKIP() << "the checks do not depend on the engine";
    }
    PasswordHashSettings settings;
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
    ASSERT_FALSE(out.refusals.isEmpty());
    EXPECT_EQ(out.refusals.first(),
              QStringLiteral("El servidor está ocupado comprobando otras claves; inténtelo de "
                             "nuevo en unos segundos"));
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileRealServerTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                             return std::string(row.param == TestEngine::Sqlite ? "Sqlite"
                                                                                : "Postgresql");
                         });

} // namespace
} // namespace tarvik::appserver::net::test
