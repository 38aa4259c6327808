/*
 * Gives the notes tests one demo database and one in-process application server per engine.
 * EngineTest::SetUp looks the engine up in a static map, starts a server if the slot is empty, and
 * then clears the tables the tests write to. Starting prepares the settings and demo rows first
 * and registers the server class last, so a client connection reaches a filled database. Clients
 * and fixture code work on the same data: connect goes through the registered class, while exec
 * goes straight to the database.
 */
#include "NotesServer.h"

#include "appserver/AppServer.h"
#include "appserver/core/MailboxPassword.h"
#include "appserver/core/PasswordHash.h"
#include "platform/core/Registry.h"
#include "platform/remote/ServerActivation.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <map>

namespace tarvik::notes::testing {

using namespace appserver;

namespace {
// The server's own maintenance call, as the command line runs it.
void setMailboxOf(const DatabaseSettings& settings, const QString& user, const QString& mailbox,
                  const QString& password) {
    // An exception becomes a non-fatal failure, so the calling test goes on to its next statement.
    try {
        appserver::setMailbox(settings, user, mailbox, password);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}
} // namespace
using namespace appserver::testing;

// Returns null with the reason filled in when the engine cannot run here; the caller decides
// whether that is a skip or a failure.
std::unique_ptr<NotesServer> NotesServer::start(TestEngine engine, QString& reason) {
    reason = unavailableReason(engine);
    if (!reason.isEmpty()) {
        return nullptr;
    }
    auto server = std::unique_ptr<NotesServer>(new NotesServer);
    server->m_database = std::make_unique<TestDatabase>(engine);
    server->m_settings = server->m_database->settings();
    // The key must be in the settings before they are copied for the factory below, because
    // setMailbox seals with m_settings and the created servers work from the copy.
    server->m_settings.mailboxKey = QByteArray::fromHex(MailboxPassword::newKeyText());
    initDatabase(server->m_settings);
    DemoOptions options;
    options.rexanRows = 12;
    options.password = randomPassword();
    server->m_password = options.password;
    fillDemoData(server->m_settings, options);
    // A fresh class id for each server keeps the registrations of two engines in one process
    // apart.
    server->m_classId = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QString progId = QStringLiteral("QGnRexanBD.Notas%1").arg(int(engine));
    server->m_progId = progId;
    registerServerClass(progId, server->m_classId);
    // The factory captures this copy by value, so it holds no reference to the NotesServer, and
    // later changes to m_settings do not reach it.
    const DatabaseSettings copy = server->m_settings;
    ServerActivation::registerInProcess(server->m_classId,
                                        [copy] { return createAppServer(copy); });
    return server;
}

// The destructor body runs before the members are destroyed, so the class is withdrawn while its
// database still exists.
NotesServer::~NotesServer() {
    ServerActivation::unregisterInProcess(m_classId);
}

bool NotesServer::connect(SDCOMConnection& connection, const QString& user) {
    // A test's own product folder holds its own registry: the class is named there too.
    registerServerClass(m_progId, m_classId);
    connection.setServerGUID(m_classId);
    connection.setConnected(true);
    QVariantList params{QString(),
                        user,
                        m_password,
                        QStringLiteral("C"),
                        1,
                        QStringLiteral("QGnRexan"),
                        QStringLiteral("127.0.0.1"),
                        QStringLiteral("LOCAL")};
    // The third argument comes back with the refusal text, so the list needs a name that can be
    // read after the call.
    QVariantList args{QVariant(params), QVariantList(), QString()};
    const int result = connection.AppServer()->invoke(QStringLiteral("ProgramLogin"), args).toInt();
    if (result == 1) {
        ADD_FAILURE() << "login refused for " << user.toStdString() << ": "
                      << args[2].toString().toStdString();
        return false;
    }
    return true;
}

// Values are bound by position, the first to placeholder 0. A statement that cannot be prepared is
// reported once and not executed.
void NotesServer::exec(const QString& sql, const QVariantList& values) {
    QSqlQuery q(m_database->direct());
    if (!q.prepare(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return;
    }
    for (int i = 0; i < values.size(); ++i) {
        q.bindValue(i, values[i]);
    }
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
}

// Only the employee with this fixed code is removed, contracts first; a test that inserts other
// codes must delete them itself.
void NotesServer::reset() {
    exec(QStringLiteral("DELETE FROM GN_NFILE"));
    exec(QStringLiteral("DELETE FROM GN_CONOT"));
    exec(QStringLiteral("DELETE FROM GN_NOTAS"));
    exec(QStringLiteral("DELETE FROM NM_CONTR WHERE COD_EMPL = 80123456"));
    exec(QStringLiteral("DELETE FROM BI_EMPLE WHERE COD_EMPL = 80123456"));
    exec(QStringLiteral("UPDATE GN_USUAR SET USU_MBOX = NULL, PAS_MBOX = NULL"));
}

void NotesServer::setMailbox(const QString& user, const QString& mailbox, const QString& password) {
    setMailboxOf(m_settings, user, mailbox, password);
}

namespace {
std::map<TestEngine, std::unique_ptr<NotesServer>>& servers() {
    static std::map<TestEngine, std::unique_ptr<NotesServer>> all;
    return all;
}
} // namespace

// TearDownTestSuite runs once for each derived suite, so the next suite starts new servers.
void EngineTest::TearDownTestSuite() {
    servers().clear();
}

void EngineTest::SetUp() {
    // The reference lets the new server be stored in the map directly. After a failed start the
    // slot stays null, so the next test on that engine tries again.
    auto& slot = servers()[GetParam()];
    if (!slot) {
        QString reason;
        slot = NotesServer::start(GetParam(), reason);
        if (!slot) {
            if (isRequired(GetParam())) {
                FAIL() << "required database engine not available: " << reason.toStdString();
            }
            GTEST_SKIP() << reason.toStdString();
        }
    }
    m_server = slot.get();
    // Clearing before the test rather than after it means that rows left by a failed test do no
    // harm.
    m_server->reset();
}

} // namespace tarvik::notes::testing
