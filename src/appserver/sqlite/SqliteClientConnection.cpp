#include "SqliteClientConnection.h"

#include "appserver/core/Engine.h"
#include "appserver/core/RowAccess.h"
#include "appserver/core/Schema.h"
#include "appserver/core/StoredDateTime.h"

#include "platform/db/IAppServer.h"
#include "platform/db/SqliteHandles.h"

#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace tarvik::appserver {

namespace {
const QString kReserved = QStringLiteral("La instrucción usa una tabla reservada del servidor");
const QString kOnlyReads = QStringLiteral("El proveedor solo ejecuta consultas que leen datos");
const QString kOnlyGroup = QStringLiteral("Solo se ejecuta una instrucción DELETE o UPDATE sobre "
                                          "una tabla que los clientes modifican");
// Our own triggers; a client cannot create objects, so no other name starts so.
const QString kTriggerPrefix = QStringLiteral("TARVIK_");
// The functions our triggers call to write a row of a company table; a client
// statement may not call them itself.
const QString kUsersTable = QStringLiteral("GN_USUAR");
// In the users' view this column is null except on the row of the session's own user.
const QString kMailboxColumn = QStringLiteral("PAS_MBOX");
const QString kDeleteFunction = QStringLiteral("tarvik_borra_fila");
// The abort of a value longer than its column.
const QString kTooLong = QStringLiteral("TARVIK_VALOR_LARGO");
const QString kUpdateFunction = QStringLiteral("tarvik_cambia_fila");

// Every value as the engine holds it (UTF-8 text, 64-bit integers), straight into the
// row store. A value the store would convert goes through the QVariant the Qt driver
// makes of it, so both ways store the same thing.
class SqliteRows : public EngineRows {
public:
    // Build it once the query has been executed and before anything else steps the statement: the
    // busy flag read here decides whether the first appendNext() uses the current row or steps to
    // one. The statement is borrowed, so the query that owns it must stay alive and unfinished
    // meanwhile.
    SqliteRows(sqlite3_stmt* statement, QString failureMessage, QString originalText)
        : m_statement(statement), m_failure(std::move(failureMessage)),
          m_original(std::move(originalText)),
          // The driver runs the statement up to its first row as it executes it; a
          // statement not under way starts from its beginning.
          m_onRow(sqlite3_stmt_busy(statement) != 0) {}

    // Returns false at the end of the rows and throws on an engine error. The loop counter is the
    // caller's own variable, so if storing a value throws, it still holds the index of the column
    // in progress.
    bool appendNext(RowStore& rows, int& column) override {
        if (!m_onRow) {
            const int status = sqlite3_step(m_statement);
            if (status == SQLITE_DONE) {
                return false;
            }
            if (status != SQLITE_ROW) {
                throw EServerError(
                    {m_failure, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))),
                     m_original});
            }
        }
        // The row the driver had already fetched is used up; from the next call on, each row needs
        // its own step. Without this reset the first row would be appended again and again.
        m_onRow = false;
        const QList<TFieldType>& types = rows.columnTypes();
        rows.beginRow();
        for (column = 0; column < types.size(); ++column) {
            appendValue(rows, types[column], column);
        }
        rows.endRow();
        return true;
    }

private:
    void appendValue(RowStore& rows, TFieldType type, int c) {
        // The storage class is asked for before any accessor runs, because SQLite leaves it
        // undefined once a value has been converted. It belongs to the value and not to the
        // column: one column may give an integer in one row and text in the next.
        switch (sqlite3_column_type(m_statement, c)) {
        case SQLITE_NULL:
            rows.addNull();
            return;
        case SQLITE_INTEGER:
            rows.addInteger(sqlite3_column_int64(m_statement, c));
            return;
        case SQLITE_FLOAT:
            rows.addDouble(sqlite3_column_double(m_statement, c));
            return;
        case SQLITE_BLOB:
            rows.addValue(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, c)),
                                     sqlite3_column_bytes(m_statement, c)));
            return;
        default:
            break;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c));
        const int size = sqlite3_column_bytes(m_statement, c);
        // Text in a date-time column is stored as a Julian day plus milliseconds since midnight,
        // so 01:30 gives 5400000. Text that does not parse falls through and is kept as plain
        // text.
        if (type == TFieldType::ftDateTime) {
            QDate date;
            QTime time;
            if (parseStoredDateTime(text, size, date, time)) {
                rows.addDateTime(date.toJulianDay(), time.msecsSinceStartOfDay());
                return;
            }
        }
        // Pure ASCII has the same characters in UTF-8, so its bytes can go to the store without
        // building a QString. Empty text never enters the loop and takes this path too.
        bool ascii = true;
        for (int i = 0; i < size && ascii; ++i) {
            ascii = static_cast<unsigned char>(text[i]) < 0x80;
        }
        if (ascii) {
            rows.addText(text, std::size_t(size));
            return;
        }
        // Text beyond ASCII takes the driver's own UTF-16 reading.
        const void* wide = sqlite3_column_text16(m_statement, c);
        // The byte count is asked for after the UTF-16 conversion and halved into characters:
        // "año" is 4 bytes in UTF-8 and 6 in UTF-16, hence 3 QChars. The conversion may move the
        // value, so the earlier UTF-8 pointer must not be used from here on.
        rows.addValue(QString(static_cast<const QChar*>(wide),
                              sqlite3_column_bytes16(m_statement, c) / qsizetype(sizeof(QChar))));
    }

    sqlite3_stmt* m_statement;
    QString m_failure;
    QString m_original;
    bool m_onRow;
};

// SQLite compares names without regard to ASCII case, so the authorizer compares them in upper
// case. It passes null for arguments an action does not have, and those become empty strings.
QString upper(const char* s) {
    return s == nullptr ? QString() : QString::fromUtf8(s).toUpper();
}

// The condition keeping a company table's rows to the session's companies. Without
// companies it still reads the column (see the users' view), matching no row.
QString inSessionCondition(const QList<int>& companies) {
    // The codes go in as literals because a view definition cannot hold bound parameters; being
    // integers, they need no quoting. Companies 1 and 3 give "IN (1,3)" after the column name.
    QStringList codes;
    for (const int c : companies) {
        codes.append(QString::number(c));
    }
    return codes.isEmpty() ? QStringLiteral("LENGTH(%1) < 0").arg(kCompanyColumn)
                           : QStringLiteral("%1 IN (%2)").arg(kCompanyColumn, codes.join(u','));
}
} // namespace

// The rules for what a statement may touch, and the record of what the one being compiled asked
// for. Its address is registered with SQLite as callback data on both connections, so it has to
// stay in place until they are closed.
struct SqliteClientConnection::Guard {
    enum class Mode { Server, Read, Write };
    // Server lets everything through, which the constructor and setSession() rely on to create
    // triggers and views. Read and Write are set for the length of one client statement.
    Mode mode = Mode::Server;
    sqlite3* handle = nullptr;
    QList<int> companies;
    QString user;
    QStringList shadowed; // tables behind a temporary view of the session, upper-cased
    QList<GroupWrite> writes;
    QString denial; // why the statement being prepared was refused

    // The first reason is kept, since compilation can meet several refusals. SQLite itself reports
    // only a general authorization error, so prepare() puts this text in its place.
    int deny(const QString& why) {
        if (denial.isEmpty()) {
            denial = why;
        }
        return SQLITE_DENY;
    }

    int authorize(int action, const char* a1, const char* a2, const char* database,
                  const char* inner) {
        if (mode == Mode::Server) {
            return SQLITE_OK;
        }
        const QString table = upper(a1);
        const QString column = upper(a2);
        const QString db = upper(database);
        const QString via = upper(inner);
        const bool ours = via.startsWith(kTriggerPrefix);
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            // The row-writing functions are compared by their upper-cased names, which start with
            // the trigger prefix. They pass only when the call comes from one of our triggers, so
            // a client cannot call them with keys or values of its own making.
            if (column.startsWith(kTriggerPrefix) && !ours) {
                return deny(kOnlyGroup);
            }
            if (column == u"LOAD_EXTENSION") {
                return deny(kReserved);
            }
            return SQLITE_OK;
        case SQLITE_READ:
            if (!db.isEmpty() && db != u"MAIN" && db != u"TEMP") {
                return deny(kReserved);
            }
            // The order of the checks matters: private tables and protected columns are refused
            // even when read through a view, and hidden columns turn to null wherever they are
            // read. Only then does the way the table was reached count.
            if (isPrivateTable(table)) {
                return deny(kReserved);
            }
            if (isProtectedColumn(table, column)) {
                return deny(QStringLiteral("La columna %1 de %2 está reservada al servidor")
                                .arg(column, table));
            }
            if (isHiddenColumn(table, column)) {
                return SQLITE_IGNORE; // read as null
            }
            // The session's views read the main tables, each other's too.
            if (db == u"MAIN" && shadowed.contains(table) && !shadowed.contains(via) && !ours) {
                return deny(
                    QStringLiteral("La tabla %1 solo se lee a través de la sesión").arg(table));
            }
            return SQLITE_OK;
        case SQLITE_UPDATE:
        case SQLITE_DELETE: {
            if (mode != Mode::Write) {
                return deny(kOnlyReads);
            }
            // Our own triggers may write main tables without adding to the list of writes, so the
            // statement still counts as one group write on the table the client named.
            if (ours && db == u"MAIN") {
                return SQLITE_OK;
            }
            // A write that comes from inside some other trigger or view is refused, even on a
            // table the clients may modify directly.
            if (!via.isEmpty()) {
                return deny(kOnlyGroup);
            }
            if (!isClientWritable(table)) {
                return deny(QStringLiteral("La tabla %1 es del servidor; los clientes no la "
                                           "modifican")
                                .arg(table));
            }
            // Naming main explicitly would go round the view and its company condition. The plain
            // name resolves to the temporary view, reports TEMP as its database and passes.
            if (db == u"MAIN" && shadowed.contains(table)) {
                return deny(QStringLiteral("La tabla %1 solo se modifica con las empresas de la "
                                           "sesión")
                                .arg(table));
            }
            const GroupWrite write{
                action == SQLITE_DELETE ? TUpdateKind::ukDelete : TUpdateKind::ukModify, table};
            // SQLite reports an UPDATE once for each assigned column, so setting three columns of
            // one table arrives here three times. Equal pairs of kind and table are kept once,
            // which lets write() demand a list of exactly one.
            bool known = false;
            for (const GroupWrite& w : writes) {
                known = known || (w.kind == write.kind && w.table == write.table);
            }
            if (!known) {
                writes.append(write);
            }
            return SQLITE_OK;
        }
        case SQLITE_PRAGMA:
            return deny(QStringLiteral("La instrucción PRAGMA %1 no se ejecuta para los clientes")
                            .arg(table.toLower()));
        default:
            // Inserts, schema changes, transactions, savepoints, ATTACH ...
            return deny(mode == Mode::Read ? kOnlyReads : kOnlyGroup);
        }
    }

    // The body of a company view's INSTEAD OF trigger: deletes or updates the main
    // table's row by its key, only within the session's companies. Arguments: table,
    // the row's old key values, and for an update every new column value.
    void writeRow(bool remove, sqlite3_context* context, int argc, sqlite3_value** argv) {
        // Reports the failure as this SQL function's result, which makes the calling trigger, and
        // with it the client's statement, fail. It does not leave writeRow(), so a return has to
        // follow.
        const auto fail = [&](const QString& message) {
            sqlite3_result_error(context, message.toUtf8().constData(), -1);
        };
        const TableDef* table =
            argc > 0 ? findTable(QString::fromUtf8(
                           reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))))
                     : nullptr;
        // The table name arrives as an SQL value and is checked again here, because it goes into
        // the statement's text below. From here on the names come from the schema's definition and
        // not from the argument.
        if (table == nullptr || !isClientWritable(table->name) || !hasCompanyColumn(*table)) {
            fail(kOnlyGroup);
            return;
        }
        const int keys = int(table->primaryKey.size());
        const int columns = int(table->columns.size());
        // The arguments are the table, the old key and, for an update, all columns in schema
        // order. With a key of 2 columns and 5 columns in all, a delete brings 3 arguments and an
        // update 8. The triggers built in setSession() must keep to this layout, since the values
        // are picked by position.
        if (argc != 1 + keys + (remove ? 0 : columns)) {
            fail(kOnlyGroup);
            return;
        }
        const QString inSession = inSessionCondition(companies);
        QStringList where;
        for (const QString& k : table->primaryKey) {
            where.append(k + QLatin1String(" = ?"));
        }
        where.append(inSession);
        QString sql;
        // Each bound value: the client's, or the server's own text for the audit columns.
        QList<sqlite3_value*> values;
        // Runs parallel to the list of values: a null pointer there means that the text at the
        // same index is bound instead. Both lists must grow together and in the order of the
        // placeholders, first the SET values and then the key.
        QList<QByteArray> texts;
        if (remove) {
            sql = QStringLiteral("DELETE FROM main.%1 WHERE %2")
                      .arg(table->name, where.join(QLatin1String(" AND ")));
        } else {
            const QByteArray now =
                QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
            QStringList sets;
            for (int c = 0; c < columns; ++c) {
                const QString& name = table->columns[c].name;
                sets.append(name + QLatin1String(" = ?"));
                sqlite3_value* v = argv[1 + keys + c];
                // Whatever the client assigned to the audit columns is dropped: the session's user
                // and the server's local time are written in its place.
                if (name == u"ACT_USUA" || name == u"ACT_HORA") {
                    values.append(nullptr);
                    texts.append(name == u"ACT_USUA" ? user.toUtf8() : now);
                    continue;
                }
                values.append(v);
                texts.append(QByteArray());
                // The value as the column will store it: only a whole number that is one
                // of the session's companies.
                if (name == kCompanyColumn &&
                    (sqlite3_value_numeric_type(v) != SQLITE_INTEGER ||
                     !companies.contains(qint64(sqlite3_value_int64(v))))) {
                    // Without this check an update could move a row out of the session's reach, as
                    // the WHERE clause tests only the company the row has now. Null and fractional
                    // values fail the type test before the number is compared.
                    fail(QStringLiteral("Un registro no puede pasar a una empresa ajena a la "
                                        "sesión"));
                    return;
                }
            }
            sql = QStringLiteral("UPDATE main.%1 SET %2 WHERE %3")
                      .arg(table->name, sets.join(QLatin1String(", ")),
                           where.join(QLatin1String(" AND ")));
        }
        // The old key values follow the SET values, matching the placeholders of the WHERE clause.
        // Because the old key finds the row, an update may change key columns too. The company
        // condition holds literals and takes no value.
        for (int k = 0; k < keys; ++k) {
            values.append(argv[1 + k]);
            texts.append(QByteArray());
        }
        const Mode previous = mode;
        // The inner statement names the main table, which the authorizer would refuse in Write
        // mode. The mode goes back as soon as the statement is finalized, on failure as well, so
        // the rest of the client's statement meets the client's rules again.
        mode = Mode::Server;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
        for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
            rc = values[i] != nullptr ? sqlite3_bind_value(stmt, i + 1, values[i])
                                      : sqlite3_bind_text(stmt, i + 1, texts[i].constData(),
                                                          int(texts[i].size()), SQLITE_TRANSIENT);
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
        }
        // The message is copied before the statement is finalized, because later calls on the
        // connection may replace it.
        const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        mode = previous;
        // One step runs a DELETE or UPDATE to its end, so anything but SQLITE_DONE is a failure. A
        // row that no longer matches the key or the session's companies is not one: the statement
        // ends normally having changed nothing.
        if (rc != SQLITE_DONE) {
            fail(error);
            // The statement that called us fails as this write did: a full bound stays
            // a full bound.
            sqlite3_result_error_code(context, rc == SQLITE_ROW ? SQLITE_ERROR : rc);
            return;
        }
        sqlite3_result_null(context);
    }
};

namespace {
// SQLite gives back the Guard registered together with the function. The flag passed on is what
// separates a delete from an update, as both share one implementation.
void deleteRow(sqlite3_context* context, int argc, sqlite3_value** argv) {
    static_cast<SqliteClientConnection::Guard*>(sqlite3_user_data(context))
        ->writeRow(true, context, argc, argv);
}

void updateRow(sqlite3_context* context, int argc, sqlite3_value** argv) {
    static_cast<SqliteClientConnection::Guard*>(sqlite3_user_data(context))
        ->writeRow(false, context, argc, argv);
}

int authorizer(void* data, int action, const char* a1, const char* a2, const char* db,
               const char* inner) {
    return static_cast<SqliteClientConnection::Guard*>(data)->authorize(action, a1, a2, db, inner);
}

// Sets the guard's mode for a scope and puts it back to the server's.
class ModeScope {
public:
    // Clears what the previous statement left, so that a refusal or a list of writes belongs to
    // the statement compiled in this scope. Scopes must not be nested: the end of one sets Server
    // mode and not the mode found at its start.
    ModeScope(SqliteClientConnection::Guard& guard, SqliteClientConnection::Guard::Mode mode)
        : m_guard(guard) {
        m_guard.mode = mode;
        m_guard.denial.clear();
        m_guard.writes.clear();
    }
    ~ModeScope() { m_guard.mode = SqliteClientConnection::Guard::Mode::Server; }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    SqliteClientConnection::Guard& m_guard;
};
} // namespace

namespace {
// Stops a statement once its deadline has passed; SQLite calls it every few thousand
// steps of the statement's program.
int pastDeadline(void* deadline) {
    return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}

qint64 pragmaValue(sqlite3* handle, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        value = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return value;
}

// The deadline of one group statement, for as long as it runs.
class DeadlineScope {
public:
    // The seconds are widened before the multiplication: 3000000 seconds make 3000000000
    // milliseconds, more than a 32-bit int holds.
    DeadlineScope(sqlite3* handle, int seconds)
        : m_handle(handle), m_deadline(qint64(seconds) * 1000) {
        // SQLite keeps the address of this object's timer and calls back about every 1000 steps of
        // its program, so the object must neither move nor be copied. A connection has a single
        // progress handler: a second scope on the same handle would replace the first.
        sqlite3_progress_handler(m_handle, 1000, &pastDeadline, &m_deadline);
    }
    ~DeadlineScope() { sqlite3_progress_handler(m_handle, 0, nullptr, nullptr); }
    DeadlineScope(const DeadlineScope&) = delete;
    DeadlineScope& operator=(const DeadlineScope&) = delete;
    bool expired() const { return m_deadline.hasExpired(); }

private:
    sqlite3* m_handle;
    QDeadlineTimer m_deadline;
};

// What one group statement may add to the file, and the longest value it may write,
// for as long as it runs: past either the engine stops it, and the transaction goes.
class WriteBound {
public:
    WriteBound(SqliteClientConnection::Guard& guard, sqlite3* handle, qint64 bytes)
        : m_guard(guard), m_handle(handle) {
        const auto previous = m_guard.mode;
        m_guard.mode = SqliteClientConnection::Guard::Mode::Server;
        const qint64 pageSize = std::max<qint64>(512, pragmaValue(handle, "PRAGMA page_size"));
        m_oldMax = pragmaValue(handle, "PRAGMA max_page_count");
        // The limit is the file's present size plus the allowance, with one page more for the
        // rounding. With pages of 4096 bytes, a file of 100 pages and 1000000 bytes allowed, it is
        // 100 + 244 + 1 = 345 pages.
        const qint64 pages = pragmaValue(handle, "PRAGMA page_count") + bytes / pageSize + 1;
        pragmaValue(handle,
                    QByteArray("PRAGMA max_page_count = " + QByteArray::number(pages)).constData());
        // Setting the limit returns the former one, which the destructor puts back. The allowance
        // is cut to what an int holds, since a larger one would wrap in the conversion.
        m_oldLength = sqlite3_limit(handle, SQLITE_LIMIT_LENGTH,
                                    int(std::min<qint64>(bytes, std::numeric_limits<int>::max())));
        m_guard.mode = previous;
    }
    ~WriteBound() {
        const auto previous = m_guard.mode;
        m_guard.mode = SqliteClientConnection::Guard::Mode::Server;
        sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, m_oldLength);
        // A former limit that could not be read is -1 and is not written back.
        if (m_oldMax > 0) {
            pragmaValue(
                m_handle,
                QByteArray("PRAGMA max_page_count = " + QByteArray::number(m_oldMax)).constData());
        }
        m_guard.mode = previous;
    }
    WriteBound(const WriteBound&) = delete;
    WriteBound& operator=(const WriteBound&) = delete;

    // After a failed statement: whether one of the bounds stopped it.
    bool exceeded() const {
        // Ask right after the failure: the code is that of the connection's latest call, and
        // another call on the handle may replace it.
        const int code = sqlite3_errcode(m_handle);
        return code == SQLITE_FULL || code == SQLITE_TOOBIG;
    }

private:
    SqliteClientConnection::Guard& m_guard;
    sqlite3* m_handle;
    qint64 m_oldMax = 0;
    int m_oldLength = 0;
};

// Does not report a failed open itself: the constructor finds out from the handles and takes the
// message from the connection's last error. A connection that meets a lock waits up to 10000
// milliseconds before it fails.
QSqlDatabase openConnection(const DatabaseSettings& settings, const QString& name, bool readOnly) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(settings.path);
    db.setConnectOptions(readOnly
                             ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000")
                             : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    db.open();
    return db;
}
} // namespace

SqliteClientConnection::SqliteClientConnection(const DatabaseSettings& settings,
                                               const QString& connectionName)
    : m_name(connectionName), m_groupSeconds(settings.groupStatementSeconds),
      m_writeBytes(settings.maxStatementWriteBytes), m_guard(std::make_unique<Guard>()) {
    m_write = openConnection(settings, m_name, false);
    m_read = openConnection(settings, m_name + QLatin1String("-lectura"), true);
    sqlite3* write = sqliteHandleOf(m_write);
    sqlite3* read = sqliteHandleOf(m_read);
    m_guard->handle = write;
    // The null tests come first so that no SQLite call gets a missing handle. The functions are
    // registered with -1 arguments, meaning any number, because tables differ in their key and
    // column counts; writeRow() checks the count itself.
    if (write == nullptr || read == nullptr ||
        sqlite3_create_function(write, kDeleteFunction.toUtf8().constData(), -1, SQLITE_UTF8,
                                m_guard.get(), &deleteRow, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(write, kUpdateFunction.toUtf8().constData(), -1, SQLITE_UTF8,
                                m_guard.get(), &updateRow, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_set_authorizer(write, &authorizer, m_guard.get()) != SQLITE_OK ||
        sqlite3_set_authorizer(read, &authorizer, m_guard.get()) != SQLITE_OK) {
        // The error text is taken before close(), which resets both connections. close() is called
        // by hand because the destructor does not run for an object whose constructor throws.
        const QString text =
            engineText(m_write.isOpen() ? m_read.lastError() : m_write.lastError());
        close();
        throw EServerError(
            {QStringLiteral("No fue posible abrir la base de datos %1").arg(settings.path),
             text,
             {}});
    }
    // SQLite keeps text of any length whatever the column declares: on this
    // connection, a client's write keeps within the schema's sizes.
    for (const QString& name : clientWritableTables()) {
        const TableDef* table = findTable(name);
        QStringList tooLong;
        for (const ColumnDef& c : table != nullptr ? table->columns : QList<ColumnDef>()) {
            // Columns without a declared size get no test. With a size of 10, an update to 11
            // characters aborts; a null has a null length, so the comparison does not hold and it
            // passes.
            if (c.size > 0) {
                tooLong.append(QStringLiteral("LENGTH(NEW.%1) > %2").arg(c.name).arg(c.size));
            }
        }
        if (!tooLong.isEmpty()) {
            // The trigger sits on the main table, so it covers a client's direct update as well as
            // the one writeRow() makes on behalf of a view. Being temporary, it exists on this
            // connection alone and leaves the file's schema as it was.
            serverExec(
                m_write,
                QStringLiteral("CREATE TEMP TRIGGER %1LARGO_%2 BEFORE UPDATE ON "
                               "main.%2 WHEN %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(kTriggerPrefix, name, tooLong.join(QLatin1String(" OR ")), kTooLong));
        }
    }
    // Until a session is set, the company views list no company and therefore show no rows.
    setSession({}, {}, {});
}

SqliteClientConnection::~SqliteClientConnection() {
    close();
}

void SqliteClientConnection::close() {
    // The authorizer goes first, so closing does not call into the Guard. The name is saved and
    // the member emptied before removeDatabase(), because Qt requires that no QSqlDatabase object
    // still refers to the connection being removed.
    for (QSqlDatabase* db : {&m_read, &m_write}) {
        if (sqlite3* handle = sqliteHandleOf(*db)) {
            sqlite3_set_authorizer(handle, nullptr, nullptr);
        }
        const QString name = db->connectionName();
        db->close();
        *db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
}

// For the server's own statements, outside any ModeScope: a view or trigger created in Read or
// Write mode would be refused by the authorizer.
void SqliteClientConnection::serverExec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        throw EServerError(
            {QStringLiteral("No fue posible preparar la sesión"), engineText(q.lastError()), sql});
    }
}

std::function<void()> SqliteClientConnection::canceller() {
    // The raw handles are copied into the returned function, so it must not be called once the
    // connections are closed. Both are interrupted, as the caller need not know which one is busy.
    sqlite3* read = sqliteHandleOf(m_read);
    sqlite3* write = sqliteHandleOf(m_write);
    // sqlite3_interrupt is the one call SQLite allows from another thread.
    return [read, write] {
        sqlite3_interrupt(read);
        sqlite3_interrupt(write);
    };
}

// Replaces the views of the previous session on both connections. It must not run while a client
// statement is under way, since it changes the schema that statement uses and the companies
// writeRow() reads.
void SqliteClientConnection::setSession(const QString& user, const QString& program,
                                        const QList<int>& companies) {
    const QString inSession = inSessionCondition(companies);
    // User and program are compared in upper case and go in as quoted literals, again because a
    // view takes no parameters.
    const RowScope scope{sqlLiteral(user.trimmed().toUpper()),
                         sqlLiteral(program.trimmed().toUpper()),
                         QStringLiteral("main.GN_NOTAS"),
                         {}};
    m_guard->shadowed.clear();
    for (const TableDef& table : schemaTables()) {
        const TableDef* t = &table;
        QStringList conditions;
        if (hasCompanyColumn(*t)) {
            conditions.append(inSession);
        }
        const QString own = rowScopeCondition(t->name, t->name, scope);
        // Notes show every row's key, and the rest only of the session's notes.
        QStringList columns;
        for (const ColumnDef& c : t->columns) {
            // Having RMT_NOTA as a note key column is the test for a notes table. There the key
            // columns stay readable in each row and the others become null where the session's
            // condition does not hold. In other tables the columns pass unchanged and the
            // condition limits the rows instead.
            columns.append(own.isEmpty() || !isNoteKeyColumn(t->name, QStringLiteral("RMT_NOTA")) ||
                                   isNoteKeyColumn(t->name, c.name)
                               ? c.name
                               : QStringLiteral("CASE WHEN %1 THEN %2 END AS %2").arg(own, c.name));
        }
        if (!own.isEmpty() && !isNoteKeyColumn(t->name, QStringLiteral("RMT_NOTA"))) {
            conditions.append(own);
        }
        // A notes table may have no row condition and still need its view for the masked columns,
        // so both have to be empty before the main table is left in plain sight.
        if (conditions.isEmpty() && own.isEmpty()) {
            continue;
        }
        // Temporary objects belong to one connection, so each needs its own copy. An unqualified
        // name finds the temporary view before the main table, which is how a client's ordinary
        // SQL ends up at the view.
        for (QSqlDatabase* db : {&m_read, &m_write}) {
            // Dropping the view drops its triggers.
            serverExec(*db, QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(t->name));
            serverExec(*db, QStringLiteral("CREATE TEMP VIEW %1 AS SELECT %2 FROM main.%1%3")
                                .arg(t->name, columns.join(QLatin1String(", ")),
                                     conditions.isEmpty()
                                         ? QString()
                                         : QLatin1String(" WHERE ") +
                                               conditions.join(QLatin1String(" AND "))));
        }
        m_guard->shadowed.append(t->name.toUpper());
        // The remaining views get no INSTEAD OF trigger, and without one SQLite refuses to modify
        // a view.
        if (!isClientWritable(t->name) || !hasCompanyColumn(*t) || t->primaryKey.isEmpty()) {
            continue;
        }
        // Trigger bodies may not name main.TABLE, and the plain name is the view:
        // the rows are written by the server's own functions, on the main table.
        QStringList oldKey;
        for (const QString& k : t->primaryKey) {
            oldKey.append(QStringLiteral("OLD.") + k);
        }
        QStringList newValues;
        for (const ColumnDef& c : t->columns) {
            newValues.append(QStringLiteral("NEW.") + c.name);
        }
        // For a table T with key A and B the body is SELECT tarvik_borra_fila('T', OLD.A,OLD.B).
        // It runs once for each row of the view that the client's DELETE matches.
        serverExec(m_write,
                   QStringLiteral("CREATE TEMP TRIGGER %1BORRA_%2 INSTEAD OF DELETE ON %2 BEGIN "
                                  "SELECT %3('%2', %4); END")
                       .arg(kTriggerPrefix, t->name, kDeleteFunction, oldKey.join(u',')));
        // The old key comes first and then all new values in schema order, including columns the
        // client did not assign, which carry their present value. writeRow() reads them by these
        // positions.
        serverExec(m_write,
                   QStringLiteral("CREATE TEMP TRIGGER %1CAMBIA_%2 INSTEAD OF UPDATE ON %2 BEGIN "
                                  "SELECT %3('%2', %4, %5); END")
                       .arg(kTriggerPrefix, t->name, kUpdateFunction, oldKey.join(u','),
                            newValues.join(u',')));
    }
    // The users' table shows each session only its own user's mailbox password.
    const QString own = sqlLiteral(user.trimmed().toUpper());
    QStringList columns;
    for (const ColumnDef& c : findTable(kUsersTable)->columns) {
        columns.append(c.name == kMailboxColumn
                           ? QStringLiteral("CASE WHEN UPPER(COD_USUA) = %1 THEN %2 END AS %2")
                                 .arg(own, c.name)
                           : c.name);
    }
    for (QSqlDatabase* db : {&m_read, &m_write}) {
        serverExec(*db, QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(kUsersTable));
        // The condition reads a column inside the view (the engine would drop a test it
        // knows to be true), so even a read of no column reaches the table through it.
        serverExec(*db, QStringLiteral("CREATE TEMP VIEW %1 AS SELECT %2 FROM main.%1 WHERE "
                                       "LENGTH(COD_USUA) >= 0")
                            .arg(kUsersTable, columns.join(QLatin1String(", "))));
    }
    m_guard->shadowed.append(kUsersTable);
    // writeRow() builds its own condition from this list and does not rely on the view's, so both
    // must come from the same call.
    m_guard->companies = companies;
    m_guard->user = user.trimmed();
}

// Call it inside a ModeScope, which has cleared the last refusal; otherwise an old one could
// replace the message of an unrelated error. The engine's own message is kept beside the refusal.
void SqliteClientConnection::prepare(QSqlQuery& query, const ParsedStatement& statement,
                                     const ParamList& params, const QString& failureMessage,
                                     const QString& originalText) {
    try {
        prepareAndBind(query, statement, params, failureMessage, originalText);
    } catch (const EServerError& e) {
        if (!m_guard->denial.isEmpty()) {
            throw EServerError({m_guard->denial, e.error().engineMessage, originalText});
        }
        throw;
    }
}

void SqliteClientConnection::read(const ParsedStatement& statement, const ParamList& params,
                                  const QString& failureMessage, const QString& originalText,
                                  const Consumer& consume) {
    QSqlQuery query(m_read);
    query.setForwardOnly(true);
    // The guard stays on while rows arrive: a statement the engine compiles again
    // meets the same rules.
    ModeScope scope(*m_guard, Guard::Mode::Read);
    prepare(query, statement, params, failureMessage, originalText);
    sqlite3_stmt* stmt = sqliteStatementOf(query);
    // Passing the authorizer is not enough: SQLite must also report that the compiled statement
    // does not write to the database file.
    if (stmt == nullptr || sqlite3_stmt_readonly(stmt) == 0) {
        throw EServerError({kOnlyReads, {}, originalText});
    }
    if (!query.exec()) {
        throw EServerError({failureMessage, engineText(query.lastError()), originalText});
    }
    // One entry for each result column, in order, so that the consumer can match a column to its
    // table by index.
    QStringList tables;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        tables.append(record.field(i).tableName().toUpper());
    }
    SqliteRows rows(stmt, failureMessage, originalText);
    consume(query, tables, &rows);
    // Resets the statement and so ends its hold on the file. The consumer must have taken the rows
    // it wants by now, since the row reader uses this same statement.
    query.finish();
}

int SqliteClientConnection::write(const ParsedStatement& statement, const ParamList& params,
                                  const QString& failureMessage, const QString& originalText,
                                  const std::function<void(const GroupWrite&)>& approve) {
    sqlite3* handle = sqliteHandleOf(m_write);
    // Begun before the mode changes, because the authorizer refuses transaction statements in
    // Write mode. An exception further down skips the commit.
    Transaction transaction(m_write, {}, originalText);
    QSqlQuery query(m_write);
    int changed = 0;
    {
        ModeScope scope(*m_guard, Guard::Mode::Write);
        prepare(query, statement, params, failureMessage, originalText);
        sqlite3_stmt* stmt = sqliteStatementOf(query);
        // The list was filled while the statement compiled. None means it was not a group write,
        // and more than one means it touches several tables or kinds; both are refused before
        // anything runs.
        if (stmt == nullptr || m_guard->writes.size() != 1) {
            throw EServerError({kOnlyGroup, {}, originalText});
        }
        // The caller can still refuse by throwing: the statement is compiled, but no row has
        // changed.
        approve(m_guard->writes.first());
        // Rows changed by the views' triggers count too.
        const int before = sqlite3_total_changes(handle);
        // The file stays locked while the statement runs: it gets a bound of its own.
        const DeadlineScope deadline(handle, m_groupSeconds);
        const WriteBound written(*m_guard, handle, m_writeBytes);
        if (!query.exec()) {
            const QString engine = engineText(query.lastError());
            // The bounds are tested before the deadline, so a statement stopped by its size is
            // reported as such even if its time ran out as well. A value longer than its column is
            // recognized by the trigger's text inside the engine's message.
            if (written.exceeded() || engine.contains(kTooLong)) {
                throw EServerError({writeBoundText(m_writeBytes), engine, originalText});
            }
            // A passed deadline and a call from canceller() both stop the statement as an
            // interruption; the clock tells them apart.
            if (deadline.expired()) {
                throw EServerError({groupTimeoutText(m_groupSeconds), engineText(query.lastError()),
                                    originalText});
            }
            throw EServerError({failureMessage, engineText(query.lastError()), originalText});
        }
        query.finish();
        // The counter runs for the life of the connection, so the difference belongs to this
        // statement: three rows deleted through a company view count as 3, although the deletes
        // are made by the inner statements.
        changed = sqlite3_total_changes(handle) - before;
    }
    // The block above has ended, so the deadline and the write bounds are lifted and the Guard is
    // back in Server mode, in which the commit is allowed.
    transaction.commit(failureMessage, originalText);
    return changed;
}

} // namespace tarvik::appserver
