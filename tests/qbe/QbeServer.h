#pragma once

#include "../appserver/TestDatabase.h"

#include "platform/db/IAppServer.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Messages and statements print as text in failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tarvik::qbe::testing {

using appserver::testing::engineParamName;
using appserver::testing::TestEngine;

// A demo database on one engine with a logged-in server session, shared by the
// tests of a suite: statements the query builder writes are run through it.
class QbeServer {
public:
    static constexpr int kRexanRows = 60;

    // nullptr (with the reason) when the engine cannot run here.
    static std::unique_ptr<QbeServer> start(TestEngine engine, QString& reason);

    IAppServer& server() { return *m_server; }
    appserver::testing::TestDatabase& database() { return *m_database; }
    TestEngine engine() const { return m_database->engine(); }

    // Runs the statement on the log provider; fails the test with the server's
    // message when it does not run.
    DataPacket fetch(const QString& statement, const ParamList& params = {});
    // GN_REXAN still holds every demo row.
    int rexanCount();

private:
    std::unique_ptr<appserver::testing::TestDatabase> m_database;
    std::unique_ptr<IAppServer> m_server;
};

// Runs a test body on each engine that can run here; PostgreSQL fails instead of
// skipping when it is required.
class EngineTest : public ::testing::TestWithParam<TestEngine> {
protected:
    static void TearDownTestSuite();
    void SetUp() override;
    QbeServer& db() { return *m_db; }

private:
    QbeServer* m_db = nullptr;
};

// The shared server of an engine; nullptr when it cannot run here, after failing the
// test when the engine is required.
QbeServer* sharedServer(TestEngine engine);
// Stops the shared servers; a suite that used them calls it when it ends.
void releaseSharedServers();

// Runs the statement on each engine that can run here and answers the rows' first
// column per engine, in order; fails the test where it does not run.
QList<QList<QVariant>> runOnEveryEngine(const QString& statement, const ParamList& params = {});

} // namespace tarvik::qbe::testing
