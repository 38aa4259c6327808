/*
 * Starts a demo database with a logged-in application server for an engine and lends it to the
 * tests. One map holds at most one server per engine; the fixture's SetUp and sharedServer both
 * fill it on first use, so later tests reuse the same data and session. A failed start leaves the
 * slot empty, and the next request tries again. Clearing the map, at the end of a fixture's suite
 * or through releaseSharedServers, destroys the servers and invalidates the pointers handed out
 * earlier.
 */
#include "QbeServer.h"

#include "appserver/AppServer.h"
#include "appserver/core/PasswordHash.h"

#include <map>

namespace tarvik::qbe::testing {

using namespace appserver;
using namespace appserver::testing;

std::unique_ptr<QbeServer> QbeServer::start(TestEngine engine, QString& reason) {
    reason = unavailableReason(engine);
    if (!reason.isEmpty()) {
        return nullptr;
    }
    auto db = std::unique_ptr<QbeServer>(new QbeServer);
    db->m_database = std::make_unique<TestDatabase>(engine);
    // The order matters: the schema is created before the demo rows go in, and the login further
    // down uses the password that filling them returns.
    initDatabase(db->m_database->settings());
    DemoOptions options;
    options.rexanRows = kRexanRows;
    options.password = randomPassword();
    const DemoCredentials credentials = fillDemoData(db->m_database->settings(), options);
    db->m_server = createAppServer(db->m_database->settings());
    QVariantList args{QVariantList{QStringLiteral("login"), QStringLiteral("TARVIK"),
                                   credentials.password(QStringLiteral("TARVIK")),
                                   QStringLiteral("C"), 1, QStringLiteral("QGnRexan"),
                                   QStringLiteral("127.0.0.1"), QStringLiteral("LOCAL")},
                      QVariantList(), QString()};
    // The refusal text is read back from position 2 of the same list after the call, which is why
    // the arguments live in a variable.
    const int result = db->m_server->invoke(QStringLiteral("ProgramLogin"), args).toInt();
    if (result != 0) {
        reason = QStringLiteral("login refused: ") + args[2].toString();
        return nullptr;
    }
    return db;
}

DataPacket QbeServer::fetch(const QString& statement, const ParamList& params) {
    try {
        return m_server->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), statement, params);
    } catch (const EServerError& e) {
        ADD_FAILURE() << "statement does not run: " << statement.toStdString() << "\n"
                      << e.error().message.toStdString() << "\n"
                      << e.error().engineMessage.toStdString();
        // The recorded failure does not stop the test, so the caller carries on with an empty
        // packet.
        return {};
    }
}

int QbeServer::rexanCount() {
    return m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")).toInt();
}

namespace {
std::map<TestEngine, std::unique_ptr<QbeServer>>& servers() {
    static std::map<TestEngine, std::unique_ptr<QbeServer>> all;
    return all;
}
} // namespace

void EngineTest::TearDownTestSuite() {
    servers().clear();
}

void EngineTest::SetUp() {
    // The slot is a reference into the map, so assigning to it below is what stores the server for
    // later tests.
    auto& slot = servers()[GetParam()];
    if (!slot) {
        QString reason;
        slot = QbeServer::start(GetParam(), reason);
        if (!slot) {
            if (isRequired(GetParam())) {
                // FAIL and GTEST_SKIP return from this method only and leave m_db null; a derived
                // SetUp must check for both before it calls db().
                FAIL() << "required database engine not available: " << reason.toStdString();
            }
            GTEST_SKIP() << reason.toStdString();
        }
    }
    m_db = slot.get();
}

void releaseSharedServers() {
    servers().clear();
}

QbeServer* sharedServer(TestEngine engine) {
    auto& slot = servers()[engine];
    if (!slot) {
        QString reason;
        slot = QbeServer::start(engine, reason);
        if (!slot && isRequired(engine)) {
            ADD_FAILURE() << "required database engine not available: " << reason.toStdString();
        }
    }
    return slot.get();
}

QList<QList<QVariant>> runOnEveryEngine(const QString& statement, const ParamList& params) {
    QList<QList<QVariant>> results;
    for (const TestEngine engine : {TestEngine::Sqlite, TestEngine::Postgresql}) {
        QbeServer* server = sharedServer(engine);
        if (server == nullptr) {
            // A missing engine leaves no gap in the results: if only PostgreSQL runs, its column
            // is at index 0.
            continue;
        }
        const DataPacket packet = server->fetch(statement, params);
        QList<QVariant> column;
        for (qsizetype i = 0; i < packet.rows.rowCount(); ++i) {
            column.append(packet.rows.value(i, 0));
        }
        results.append(column);
    }
    return results;
}

} // namespace tarvik::qbe::testing
