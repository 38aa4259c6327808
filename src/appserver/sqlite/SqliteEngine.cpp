#include "SqliteEngine.h"

#include "SqliteClientConnection.h"

#include "platform/db/IAppServer.h"
#include "platform/db/SqliteHandles.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSysInfo>
#include <sqlite3.h>

namespace tarvik::appserver {

SqliteEngine::SqliteEngine() {
    // SQLite's memory statistics put every allocation of every connection behind one
    // process-wide mutex, and each value read allocates: concurrent sessions then run
    // one at a time. Nothing here reads the statistics. Only takes effect before the
    // library's first use, which is why it runs with the first engine.
    static const bool configured = [] {
        if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK) {
            return false;
        }
        return sqlite3_initialize() == SQLITE_OK;
    }();
    (void)configured;
}

QString SqliteEngine::databaseName(const DatabaseSettings& settings) const {
    return QFileInfo(settings.path).fileName();
}

QString SqliteEngine::serverName(const DatabaseSettings&) const {
    return QSysInfo::machineHostName();
}

QSqlDatabase SqliteEngine::open(const DatabaseSettings& settings, const QString& connectionName,
                                OpenMode mode) const {
    if (settings.path.trimmed().isEmpty()) {
        throw EServerError(
            {QStringLiteral("No se ha indicado el archivo de la base de datos"), {}, {}});
    }
    // Opening would create a missing file; only init may do that.
    if (mode == OpenMode::Existing && !QFileInfo::exists(settings.path)) {
        throw EServerError(
            {QStringLiteral("No existe la base de datos %1").arg(settings.path), {}, {}});
    }
    // The file holds the password hashes: only the server's account may read it.
    if (mode == OpenMode::Create && !QFileInfo::exists(settings.path)) {
        QFile file(settings.path);
        if (!file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw EServerError(
                {QStringLiteral("No fue posible crear la base de datos %1").arg(settings.path),
                 file.errorString(),
                 {}});
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(settings.path);
    // Several server sessions share the file; a writer waits for another's commit, but
    // not for long: a client's group statement may hold the file for its whole bound.
    db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(settings.lockWaitSeconds) * 1000));
    if (!db.open()) {
        const QString text = engineText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EServerError(
            {QStringLiteral("No fue posible abrir la base de datos %1").arg(settings.path),
             text,
             {}});
    }
    QSqlQuery q(db);
    if (mode == OpenMode::Create) {
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    return db;
}

void SqliteEngine::prepareClientAccess(QSqlDatabase&, const DatabaseSettings& settings) const {
    // A file made before the server kept it private is made private now.
    QFile(settings.path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::unique_ptr<ClientConnection> SqliteEngine::openClient(const DatabaseSettings& settings,
                                                           const QString& connectionName,
                                                           QSqlDatabase&) const {
    return std::make_unique<SqliteClientConnection>(settings, connectionName);
}

QString SqliteEngine::blobTypeName() const {
    return QStringLiteral("BLOB");
}

QDateTime SqliteEngine::serverNow(QSqlDatabase&) const {
    // The database file has no server of its own: the server's clock is this process's.
    return QDateTime::currentDateTime();
}

Engine::ErrorKind SqliteEngine::classify(const QSqlError& error) const {
    const QString text = error.databaseText();
    if (text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)) {
        return ErrorKind::DuplicateKey;
    }
    if (text.contains(QLatin1String("NOT NULL constraint failed"), Qt::CaseInsensitive)) {
        return ErrorKind::MissingValue;
    }
    if (error.nativeErrorCode() == u"5" || error.nativeErrorCode() == u"6" ||
        text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)) {
        return ErrorKind::Busy;
    }
    return ErrorKind::Other;
}

std::function<void()> SqliteEngine::canceller(QSqlDatabase& db) const {
    sqlite3* connection = sqliteHandleOf(db);
    if (!connection) {
        return {};
    }
    // sqlite3_interrupt is the one call SQLite allows from another thread.
    return [connection] { sqlite3_interrupt(connection); };
}

bool SqliteEngine::transactionOpen(QSqlDatabase& db) const {
    sqlite3* connection = sqliteHandleOf(db);
    return !connection || sqlite3_get_autocommit(connection) == 0;
}

} // namespace tarvik::appserver
