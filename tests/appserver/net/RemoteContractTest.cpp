// The contract suite of the application server, run through the network service on
// every engine: each session is a connection to a daemon serving that database.
#include "ContractSuite.h"
#include "DaemonFixture.h"

#include "appserver/net/RemoteAppServer.h"

#include <map>
#include <mutex>

namespace tarvik::appserver::net::test {
namespace {

// A remote session that keeps the daemon it reached alive.
class RemoteSession : public IAppServer {
public:
    RemoteSession(std::shared_ptr<DaemonThread> daemon, const RemoteSettings& settings)
        : m_daemon(std::move(daemon)),
          m_remote(std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), settings)) {}
    ~RemoteSession() override { m_remote.reset(); }

    DataPacket AS_GetRecords(const QString& provider, const QString& commandText,
                             const ParamList& params) override {
        return m_remote->AS_GetRecords(provider, commandText, params);
    }
    ApplyResult AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                int maxErrors) override {
        return m_remote->AS_ApplyUpdates(provider, delta, maxErrors);
    }
    QStringList AS_GetProviderNames() override { return m_remote->AS_GetProviderNames(); }
    QVariant invoke(const QString& method, QVariantList& args) override {
        return m_remote->invoke(method, args);
    }

private:
    std::shared_ptr<DaemonThread> m_daemon;
    std::unique_ptr<RemoteAppServer> m_remote;
};

// One daemon per database while any session of it is open, so that the sessions of a
// test share a service as the hosts of an installation do.
std::unique_ptr<IAppServer> connectRemotely(const DatabaseSettings& database) {
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<DaemonThread>> daemons;
    const QString key = database.engineName() + u'|' + database.path + u'|' + database.name;
    std::shared_ptr<DaemonThread> daemon;
    {
        std::lock_guard lock(mutex);
        daemon = daemons[key].lock();
        if (!daemon) {
            daemon = std::make_shared<DaemonThread>(
                loopbackSettings(), [database] { return createAppServer(database); });
            daemons[key] = daemon;
        }
    }
    RemoteSettings settings;
    settings.port = daemon->port();
    return std::make_unique<RemoteSession>(std::move(daemon), settings);
}

} // namespace
} // namespace tarvik::appserver::net::test

using tarvik::appserver::testing::AppServerContractTest;
using tarvik::appserver::testing::ContractTarget;
using tarvik::appserver::testing::TestEngine;

INSTANTIATE_TEST_SUITE_P(
    Remote, AppServerContractTest,
    ::testing::Values(ContractTarget{"Sqlite", TestEngine::Sqlite,
                                     &tarvik::appserver::net::test::connectRemotely},
                      ContractTarget{"Postgresql", TestEngine::Postgresql,
                                     &tarvik::appserver::net::test::connectRemotely}),
    tarvik::appserver::testing::targetName);
