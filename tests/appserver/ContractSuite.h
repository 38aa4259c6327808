#pragma once

#include "TestDatabase.h"

#include "platform/db/IAppServer.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace tarvik::appserver::testing {

// How the contract suite reaches a server: the engine of its database and the way
// to open a server session on it (in-process, or through the network daemon).
struct ContractTarget {
    std::string name;
    TestEngine engine = TestEngine::Sqlite;
    std::function<std::unique_ptr<IAppServer>(const DatabaseSettings&)> connect;
};

// Each test gets a fresh database with the demo data (a few GN_REXAN rows).
class AppServerContractTest : public ::testing::TestWithParam<ContractTarget> {
protected:
    static constexpr int kRexanRows = 60;

    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<IAppServer> connect();
    // ProgramLogin for the user with its demo password (or the one given).
    int login(IAppServer& server, const QString& user, QVariantList& data, QString& msg,
              const QString& program = QStringLiteral("QGnRexan"), int company = 1,
              const QString* password = nullptr);
    // A session logged in as the user; fails the test when the login is refused.
    std::unique_ptr<IAppServer> session(const QString& user = QStringLiteral("TARVIK"));
    // AsignaEmpresa: 0 for every company of the user.
    static void chooseCompany(IAppServer& server, int company);

    std::unique_ptr<TestDatabase> m_database;
    DemoCredentials m_credentials;
};

inline void PrintTo(const ContractTarget& target, std::ostream* os) {
    *os << target.name;
}

std::string targetName(const ::testing::TestParamInfo<ContractTarget>& info);

// A delta of one row of `packet`, as a client sends it: the row as it was (none for an
// insert) and `values` for the fields it changes (none for a delete).
Delta deltaOf(const DataPacket& packet, TUpdateKind kind, qsizetype row,
              const QVariantMap& values = {});

} // namespace tarvik::appserver::testing
