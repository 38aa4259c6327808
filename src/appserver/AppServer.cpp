/*
 * Turns a settings value into a live server object or a finished maintenance task. createEngine
 * alone picks the database engine, and the server session and the password check each receive one
 * of their own. The maintenance tasks instead open a short-lived connection, run the core's steps
 * on it and drop it on return, whether they end normally or by an exception. Between calls nothing
 * stays here but the counter that numbers those connections.
 */
#include "AppServer.h"

#include "appserver/core/InProcessAppServer.h"
#include "appserver/core/MailboxPassword.h"
#include "appserver/core/PasswordCheck.h"
#include "appserver/core/SchemaManager.h"
#include "appserver/postgresql/PostgresEngine.h"
#include "appserver/sqlite/SqliteEngine.h"

#include <QSqlQuery>
#include <atomic>

namespace tarvik::appserver {

namespace {
// Matches the normalised engineName(), so " SQLite " and an empty engine both give SQLite, while
// the error quotes settings.engine as it was written.
std::unique_ptr<Engine> createEngine(const DatabaseSettings& settings) {
    const QString name = settings.engineName();
    if (name == u"sqlite") {
        return std::make_unique<SqliteEngine>();
    }
    if (name == u"postgresql" || name == u"pg") {
        return std::make_unique<PostgresEngine>();
    }
    throw EServerError(
        {QStringLiteral("Motor de base de datos desconocido: %1").arg(settings.engine), {}, {}});
}

// A connection for one maintenance task, removed when the task ends.
class MaintenanceConnection {
public:
    explicit MaintenanceConnection(const DatabaseSettings& settings,
                                   Engine::OpenMode mode = Engine::OpenMode::Create)
        : m_engine(createEngine(settings)) {
        // Qt registers connections by name for the whole process, and a second one under the same
        // name would replace the first. The atomic counter gives each task its own name, even when
        // several run at once.
        static std::atomic<quint64> serial{0};
        m_name = QStringLiteral("tarvik-appserver-init-%1").arg(++serial);
        m_db = m_engine->open(settings, m_name, mode);
    }
    ~MaintenanceConnection() {
        m_db.close();
        // removeDatabase expects no QSqlDatabase object to still refer to the connection, so the
        // member is emptied first. Queries made on db() must be gone by then too; a query declared
        // after the MaintenanceConnection is destroyed before it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    MaintenanceConnection(const MaintenanceConnection&) = delete;
    MaintenanceConnection& operator=(const MaintenanceConnection&) = delete;

    QSqlDatabase& db() { return m_db; }
    const Engine& engine() const { return *m_engine; }

private:
    std::unique_ptr<Engine> m_engine;
    QString m_name;
    QSqlDatabase m_db;
};
} // namespace

std::unique_ptr<PasswordCheck> createPasswordCheck(const DatabaseSettings& settings) {
    return std::make_unique<PasswordCheck>(settings, createEngine(settings));
}

std::unique_ptr<IAppServer> createAppServer(const DatabaseSettings& settings) {
    return std::make_unique<InProcessAppServer>(settings, createEngine(settings));
}

QStringList postgresSuperuserStatements() {
    return PostgresEngine::superuserStatements();
}

int databaseSessionRoom(const DatabaseSettings& settings) {
    // Asks for Existing, where the other tasks take the default Create: this one only puts a
    // question to the database.
    MaintenanceConnection c(settings, Engine::OpenMode::Existing);
    return c.engine().sessionRoom(c.db(), settings);
}

void initDatabase(const DatabaseSettings& settings) {
    MaintenanceConnection c(settings);
    // The schema comes first, because a new database has no tables for the later steps to work on.
    SchemaManager(c.db(), c.engine()).upgrade();
    c.engine().prepareClientAccess(c.db(), settings);
    sealClearMailboxPasswords(c.db(), settings.mailboxKey);
}

DemoCredentials fillDemoData(const DatabaseSettings& settings, const DemoOptions& options) {
    MaintenanceConnection c(settings);
    return fillDemoTables(c.db(), c.engine(), options);
}

void pointDemoServiceAddresses(const DatabaseSettings& settings, const QString& documentUrl,
                               const QString& translationUrl) {
    MaintenanceConnection c(settings);
    pointDemoServices(c.db(), documentUrl, translationUrl);
}

void setMailbox(const DatabaseSettings& settings, const QString& user, const QString& mailbox,
                const QString& password) {
    // The code is trimmed and upper-cased here and compared with UPPER(COD_USUA), so " ana " finds
    // a user stored as "Ana". The same normalised code goes into seal().
    const QString code = user.trimmed().toUpper();
    // Sealing comes before the connection is opened, so a failure to seal leaves the database
    // untouched. An empty password becomes NULL.
    const QVariant sealed =
        password.isEmpty() ? QVariant()
                           : QVariant(MailboxPassword(settings.mailboxKey).seal(code, password));
    MaintenanceConnection c(settings);
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("UPDATE GN_USUAR SET USU_MBOX = ?, PAS_MBOX = ? WHERE "
                             "UPPER(COD_USUA) = ?"));
    // A blank address is stored as NULL. Address and password are written together, so each call
    // replaces both.
    q.bindValue(0, mailbox.trimmed().isEmpty() ? QVariant() : QVariant(mailbox.trimmed()));
    q.bindValue(1, sealed);
    q.bindValue(2, code);
    if (!q.exec()) {
        throw EServerError(
            {QStringLiteral("No fue posible guardar el buzón del usuario %1").arg(code),
             engineText(q.lastError()), q.lastQuery()});
    }
    // An UPDATE that matches no row still succeeds, so only the row count reveals an unknown user.
    if (q.numRowsAffected() != 1) {
        throw EServerError({QStringLiteral("No existe el usuario %1").arg(code), {}, {}});
    }
}

} // namespace tarvik::appserver
