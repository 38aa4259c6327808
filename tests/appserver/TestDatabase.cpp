/*
 * Gives each TestDatabase a database of its own, drops it on destruction, and lets tests look into
 * it through one connection opened on first use. Administrative statements for PostgreSQL go
 * through onPgServer, each on a short-lived connection as the user the environment names. One
 * counter for the whole process numbers databases and connections alike, so names do not collide
 * within a run. Failed statements surface as Exception with the database's error text.
 */
#include "TestDatabase.h"

#include "platform/core/Exception.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace tarvik::appserver::testing {

namespace {
// Shared by database and connection names, so a single database's numbers have gaps; only
// uniqueness matters.
std::atomic<int> g_serial{0};

// Names the maintenance database postgres, because a database cannot be created or dropped from a
// connection to itself. The TestDatabase constructor starts from these settings and replaces name
// and user.
DatabaseSettings pgServer() {
    DatabaseSettings s;
    s.engine = QStringLiteral("postgresql");
    s.host = qEnvironmentVariable("TARVIK_TEST_PG_HOST");
    s.port = qEnvironmentVariableIntValue("TARVIK_TEST_PG_PORT");
    s.user = qEnvironmentVariable("TARVIK_TEST_PG_USER");
    s.name = QStringLiteral("postgres");
    return s;
}

// Runs one statement as the test server's superuser, on its maintenance database or
// on `database`.
void onPgServer(const QString& sql, const QString& database = {}) {
    const QString name = QStringLiteral("tarvik-test-admin-%1").arg(++g_serial);
    {
        // The inner block ends the life of db and q before removeDatabase below; Qt requires that
        // no connection or query object still uses a connection when it is removed.
        const DatabaseSettings s = pgServer();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setDatabaseName(database.isEmpty() ? s.name : database);
        if (!db.open()) {
            const QString text = db.lastError().text();
            // On the error paths the block has not ended yet, so db is emptied by hand before the
            // removal. The error text is copied first, as it is lost with the connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw Exception(QStringLiteral("PostgreSQL de pruebas no disponible: %1").arg(text));
        }
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            const QString text = q.lastError().text();
            // The query holds on to the connection as well, so it is released before db.
            q = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw Exception(QStringLiteral("%1: %2").arg(sql, text));
        }
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

std::string engineName(TestEngine engine) {
    return engine == TestEngine::Sqlite ? "SQLite" : "PostgreSQL";
}

std::string engineParamName(const ::testing::TestParamInfo<TestEngine>& row) {
    return engineName(row.param);
}

// Looks only at the variables and does not try to connect. An empty variable counts as unset, and
// the first one found wanting is reported.
QString unavailableReason(TestEngine engine) {
    if (engine == TestEngine::Sqlite) {
        return {};
    }
    for (const char* var : {"TARVIK_TEST_PG_HOST", "TARVIK_TEST_PG_PORT", "TARVIK_TEST_PG_USER"}) {
        if (qEnvironmentVariable(var).isEmpty()) {
            return QStringLiteral("%1 is not set").arg(QLatin1String(var));
        }
    }
    return {};
}

// SQLite needs no server, so it has no excuse to be skipped. For PostgreSQL only the exact value 1
// counts.
bool isRequired(TestEngine engine) {
    return engine == TestEngine::Sqlite || qEnvironmentVariable("TARVIK_REQUIRE_PG") == u"1";
}

TestDatabase::TestDatabase(TestEngine engine) : m_engine(engine) {
    const int serial = ++g_serial;
    if (engine == TestEngine::Sqlite) {
        // The directory belongs to this object and takes the database file with it when m_dir is
        // destroyed.
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings.engine = QStringLiteral("sqlite");
        m_settings.path = m_dir->filePath(QStringLiteral("tarvik-%1.db").arg(serial));
    } else {
        // Set up as the README has it: the superuser makes an owner that is no
        // superuser, the client role and the database, and runs what only it may.
        m_settings = pgServer();
        // Process 4321 with serial 7 gives the database tarvik_test_4321_7 and the owner
        // tarvik_test_4321_7_dueno. The user must be set before clientRole() is called below,
        // because the client role's name is derived from it.
        m_settings.name =
            QStringLiteral("tarvik_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(serial);
        m_settings.user = m_settings.name + QLatin1String("_dueno");
        // Process numbers are reused, so an earlier run that was cut short may have left the same
        // name. The database goes before the roles, since PostgreSQL does not drop a role that
        // still owns one.
        onPgServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_settings.name));
        for (const QString& role : {m_settings.clientRole(), m_settings.user}) {
            onPgServer(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
            onPgServer(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
        }
        onPgServer(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8'")
                       .arg(m_settings.name, m_settings.user));
        // Run inside the new database rather than the maintenance one. Each statement gets its own
        // connection, so session settings do not carry over to the next.
        for (const QString& sql : postgresSuperuserStatements()) {
            onPgServer(sql, m_settings.name);
        }
    }
}

TestDatabase::~TestDatabase() {
    if (!m_directName.isEmpty()) {
        // The argument false keeps Qt from reopening the connection just to close it. It is closed
        // before the database is dropped or, for SQLite, before m_dir deletes the file.
        QSqlDatabase::database(m_directName, false).close();
        QSqlDatabase::removeDatabase(m_directName);
    }
    if (m_engine == TestEngine::Postgresql) {
        try {
            // FORCE ends sessions still connected to the database, which would otherwise make the
            // drop fail. The roles follow once nothing in it depends on them.
            onPgServer(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_settings.name));
            for (const QString& role : {m_settings.clientRole(), m_settings.user}) {
                onPgServer(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
            }
        } catch (const Exception&) {
            // A database left behind is harmless: its name is unique to this process.
        }
    }
}

// Keeps only the connection's name, and later calls look the same connection up again. A stored
// QSqlDatabase member would still be in use when the destructor removes the connection.
QSqlDatabase TestDatabase::direct() {
    if (m_directName.isEmpty()) {
        m_directName = QStringLiteral("tarvik-test-direct-%1").arg(++g_serial);
        QSqlDatabase db;
        if (m_engine == TestEngine::Sqlite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_directName);
            db.setDatabaseName(m_settings.path);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_directName);
            db.setHostName(m_settings.host);
            db.setPort(m_settings.port);
            db.setUserName(m_settings.user);
            db.setDatabaseName(m_settings.name);
        }
        db.open();
    }
    return QSqlDatabase::database(m_directName);
}

// A query that returns no row throws just like one that fails, so this suits queries sure to give
// a row, such as COUNT(*).
QVariant TestDatabase::scalar(const QString& sql) {
    QSqlQuery q(direct());
    if (!q.exec(sql) || !q.next()) {
        throw Exception(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
    }
    return q.value(0);
}

} // namespace tarvik::appserver::testing

namespace tarvik::appserver::testing {

void TestDatabase::execute(const QString& sql) {
    QSqlQuery q(direct());
    if (!q.exec(sql)) {
        throw Exception(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
    }
}

void TestDatabase::asSuperuser(const QString& sql) {
    onPgServer(sql, m_settings.name);
}

// Writes keys that DatabaseSettings::load reads, so a server started from a file can reach the
// same database. Name, user and password are filled in by one arg call, so a text like %4 inside
// one of them is not taken for a placeholder.
QString databaseSection(const DatabaseSettings& db) {
    QString text = QStringLiteral("[Database]\nEngine=%1\n").arg(db.engineName());
    if (db.engineName() == u"sqlite") {
        text += QStringLiteral("Path=%1\n").arg(db.path);
    } else {
        text += QStringLiteral("Host=%1\nPort=%2\nName=%3\nUser=%4\nPassword=%5\n")
                    .arg(db.host)
                    .arg(db.port)
                    .arg(db.name, db.user, db.password);
    }
    return text;
}

} // namespace tarvik::appserver::testing
