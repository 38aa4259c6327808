#pragma once

#include "ClientConnection.h"
#include "DatabaseSettings.h"
#include "Schema.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <memory>

namespace tarvik::appserver {

// What a database engine does differently; the contract logic is written once
// against this. Errors are thrown as EServerError.
class Engine {
public:
    enum class OpenMode { Existing, Create };
    enum class ErrorKind { Other, DuplicateKey, MissingValue, Busy };

    virtual ~Engine() = default;

    // Item 0 of the login answer: "SQLITE", "PG".
    virtual QString loginName() const = 0;
    // Items 1 and 2 of the login answer.
    virtual QString databaseName(const DatabaseSettings& settings) const = 0;
    virtual QString serverName(const DatabaseSettings& settings) const = 0;

    // Opens a connection under connectionName, ready for use.
    virtual QSqlDatabase open(const DatabaseSettings& settings, const QString& connectionName,
                              OpenMode mode) const = 0;

    // The column's type in this engine's DDL: the standard SQL type names, with the
    // engine's own name for bytes.
    QString columnType(const ColumnDef& column) const;
    virtual QString blobTypeName() const = 0;

    virtual QDateTime serverNow(QSqlDatabase& db) const = 0;

    // Run by init after the schema: whatever the engine needs so that client
    // statements run confined (roles, grants, policies). Throws EServerError naming
    // what is missing.
    virtual void prepareClientAccess(QSqlDatabase& db, const DatabaseSettings& settings) const = 0;

    // The database session a server session runs its client's SQL on, beside the
    // server's own connection (server), named after connectionName.
    virtual std::unique_ptr<ClientConnection> openClient(const DatabaseSettings& settings,
                                                         const QString& connectionName,
                                                         QSqlDatabase& server) const = 0;

    // How many more server sessions the database has connections for, beside one
    // connection for the password checks, read through `db` (which is not counted, as
    // it closes); 0 when the engine sets no bound.
    virtual int sessionRoom(QSqlDatabase& db, const DatabaseSettings& settings) const;

    // True when a failed statement spoils the rest of its transaction, so each row of
    // a delta runs under its own savepoint.
    virtual bool needsSavepoints() const = 0;

    virtual ErrorKind classify(const QSqlError& error) const = 0;

    // The term that finds a time-stamp column still holding the value a client read
    // ("?" its marker), at the millisecond the client reads, whatever precision and
    // spelling the engine stored it with.
    virtual QString sameReadTimeStamp(const QString& column) const = 0;

    // Stops, from any thread, the statement running on `db`; empty when the engine
    // cannot. Usable while `db` stays open.
    virtual std::function<void()> canceller(QSqlDatabase& db) const;

    // Opens `db` again when the database has ended its session; true when it did.
    virtual bool revive(QSqlDatabase& db) const;

    // False when the engine has ended the transaction open on `db` by itself (SQLite
    // rolls the whole transaction back on an interrupt, a full disk or an I/O error), so
    // the statements after it would each commit on their own.
    virtual bool transactionOpen(QSqlDatabase& db) const;
};

// What the server says when another session's lock kept a write of `table` waiting
// past the lock wait.
QString busyText(const QString& table);

// What the server says when a client's statement would write more than `bytes`.
QString writeBoundText(qint64 bytes);

// What the server says when a client's group statement ran past its bound.
QString groupTimeoutText(int seconds);

// The engine's own text of an error: the database's message, else the driver's.
QString engineText(const QSqlError& error);

// Commits db's transaction; when the engine refuses, rolls it back and throws
// EServerError with message, the engine's text and originalText.
void commitOrThrow(QSqlDatabase& db, const QString& message, const QString& originalText = {});

// A transaction on db from construction until commit(): whatever leaves the scope
// before that (an exception, an early return) rolls it back. Throws EServerError with
// beginMessage (and originalText) when the transaction cannot begin.
class Transaction {
public:
    explicit Transaction(QSqlDatabase& db, const QString& beginMessage = {},
                         const QString& originalText = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // As commitOrThrow; afterwards the guard does nothing more.
    void commit(const QString& message, const QString& originalText = {});
    void rollback();

private:
    QSqlDatabase& m_db;
    bool m_open = true;
};

} // namespace tarvik::appserver
