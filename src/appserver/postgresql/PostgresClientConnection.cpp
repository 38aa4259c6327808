/*
 * Runs one client session's statements on a connection of its own, logged in as the client role,
 * beside a server connection that keeps the session's records. Those records, the companies, the
 * user and the write budget, are keyed by the client connection's backend PID, so each connect
 * must publish them again before statements run. Reads go through a read-only transaction; writes
 * are first planned with EXPLAIN, checked and approved, then run in the same transaction. When
 * either fails, the connection is probed and, if lost, rebuilt from the remembered user and
 * companies. The failed statement is not run again.
 */
#include "PostgresClientConnection.h"

#include "PostgresEngine.h"

#include "appserver/core/Engine.h"
#include "appserver/core/Schema.h"

#include "platform/db/IAppServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace tarvik::appserver {

namespace {
const QString kOnlyGroup = QStringLiteral("Solo se ejecuta una instrucción DELETE o UPDATE sobre "
                                          "una tabla que los clientes modifican");
const QString kReserved = QStringLiteral("La instrucción usa una tabla reservada del servidor");
const QString kNotWritable =
    QStringLiteral("La instrucción usa una tabla o columna reservada del servidor");
// SQLSTATE of a missing privilege.
constexpr const char* kDenied = "42501";

// Shown when the session could not be restored; kLost is for when it was, and the user need only
// repeat the operation.
const QString kUnpublished =
    QStringLiteral("La sesión perdió la conexión con la base de datos y no pudo restablecerse; "
                   "inicie sesión de nuevo");
const QString kLost = QStringLiteral("Se perdió la conexión con la base de datos; se restableció "
                                     "la sesión, repita la operación");

// The driver's handle is a variant holding a PGconn pointer, so constData is the address of that
// pointer and is dereferenced once. Gives null if the variant holds another type. The connection
// still belongs to the driver.
PGconn* connectionOf(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "pg_conn*") != 0) {
        return nullptr;
    }
    return *static_cast<PGconn* const*>(v.constData());
}

// The result stays the query's property: it must not be cleared here, and must not be used after
// the query is finished or destroyed.
const PGresult* resultOf(const QSqlQuery& query) {
    const QVariant v = query.result() != nullptr ? query.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "pg_result*") != 0) {
        return nullptr;
    }
    return *static_cast<PGresult* const*>(v.constData());
}

// For results obtained straight from libpq, which the caller has to free. Those from resultOf must
// not be put in one.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A bound value as PostgreSQL's text input, the way the SQL driver writes it.
QByteArray textOf(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? "t" : "f";
    case QMetaType::QDateTime:
        // Converted to UTC and marked with Z, so the instant does not depend on a zone setting:
        // 10:30 at +02:00 is written as 08:30:00.000Z.
        return QLocale::c()
            .toString(value.toDateTime().toUTC(), u"yyyy-MM-ddThh:mm:ss.zzz")
            .append(u'Z')
            .toUtf8();
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QTime:
        return value.toTime().toString(u"hh:mm:ss.zzz").toUtf8();
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough to give back exactly the same double.
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        // PostgreSQL's hex input for bytea: the bytes 01 AB become \x01ab.
        return "\\x" + value.toByteArray().toHex();
    default:
        return value.toString().toUtf8();
    }
}

// Says what a missing privilege refused: a write of a table clients do not write, or
// a read of what the server keeps to itself.
QString deniedMessage(const QString& engineMessage, const QString& sql) {
    static const QRegularExpression denied(
        QStringLiteral("permission denied for (?:table|relation|view) \"?([A-Za-z0-9_]+)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = denied.match(engineMessage);
    // The pattern is the engine's English wording. With any other text no table can be named, and
    // the general message is used.
    if (!m.hasMatch()) {
        return kNotWritable;
    }
    const QString table = m.captured(1).toUpper();
    const QStringList words = sqlWords(sql);
    // Finds the table being written by its position: word 2 in "DELETE FROM T", word 1 in "DELETE
    // T" and "UPDATE T". value() gives an empty word past the end, so a short statement just fails
    // to match.
    const QString target = words.value(0) == u"DELETE"
                               ? words.value(words.value(1) == u"FROM" ? 2 : 1)
                               : words.value(1);
    if (target.compare(table, Qt::CaseInsensitive) == 0) {
        return QStringLiteral("La tabla %1 es del servidor; los clientes no la modifican")
            .arg(table);
    }
    // The refused table is not the target, so the statement must have named it elsewhere, such as
    // in a subquery.
    return QStringLiteral("La instrucción lee la tabla %1, reservada del servidor").arg(table);
}

// Walks the whole plan tree, because a write inside a WITH clause is a ModifyTable node below the
// top one. Deletes and updates are collected; any other operation, such as Insert, sets the flag
// that makes plannedWrite refuse the statement.
void collectWrites(const QJsonObject& node, QList<GroupWrite>& writes, bool& other) {
    if (node.value(QLatin1String("Node Type")).toString() == u"ModifyTable") {
        const QString operation = node.value(QLatin1String("Operation")).toString();
        const QString table = node.value(QLatin1String("Relation Name")).toString().toUpper();
        if (operation == u"Delete") {
            writes.append({TUpdateKind::ukDelete, table});
        } else if (operation == u"Update") {
            writes.append({TUpdateKind::ukModify, table});
        } else {
            other = true;
        }
    }
    for (const QJsonValue& child : node.value(QLatin1String("Plans")).toArray()) {
        collectWrites(child.toObject(), writes, other);
    }
}
} // namespace

PostgresClientConnection::PostgresClientConnection(const DatabaseSettings& settings,
                                                   const QString& connectionName,
                                                   QSqlDatabase& server)
    : m_settings(settings), m_name(connectionName), m_server(server) {
    connect();
}

// The row is removed through the server connection, which is not closed here; only the client
// connection is.
PostgresClientConnection::~PostgresClientConnection() {
    QSqlQuery q(m_server);
    if (q.prepare(QStringLiteral("DELETE FROM AS_SESIO WHERE PID = ?"))) {
        q.bindValue(0, m_backend);
        q.exec(); // a leftover row only lists companies for a backend that is gone
    }
    disconnect();
}

void PostgresClientConnection::connect() {
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    m_db.setHostName(m_settings.host);
    m_db.setPort(m_settings.port);
    m_db.setDatabaseName(m_settings.name);
    // The client role's own privileges apply to whatever runs on m_db, which is why a statement
    // can be refused with kDenied.
    m_db.setUserName(m_settings.clientRole());
    m_db.setPassword(m_settings.clientRolePassword());
    m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!m_db.open()) {
        const QString text = engineText(m_db.lastError());
        disconnect();
        throw EServerError({QStringLiteral("No fue posible conectar con la base de datos como %1; "
                                           "ejecute \"tarvik-appserver init\"")
                                .arg(m_settings.clientRole()),
                            text,
                            {}});
    }
    QSqlQuery q(m_db);
    // The session's own views of the users and the web services come first.
    if (!q.exec(QStringLiteral("SET TIME ZONE 'UTC'")) ||
        !q.exec(QStringLiteral("SET search_path = %1, public").arg(kClientViewSchema)) ||
        !q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next()) {
        const QString text = engineText(q.lastError());
        disconnect();
        throw EServerError({QStringLiteral("No fue posible preparar la sesión"), text, {}});
    }
    m_backend = q.value(0).toInt();
    {
        // A canceller handed out before a reconnect looks in this same slot, so from here on it
        // acts on the new connection.
        const std::lock_guard lock(m_cancel->mutex);
        m_cancel->cancel = PostgresEngine().canceller(m_db);
    }
    // On the first connect no user or companies are set, so this just clears rows left under a
    // reused PID. After a reconnect it records the remembered ones under the new PID.
    publishCompanies();
}

std::function<void()> PostgresClientConnection::canceller() {
    // Captures the slot, not this object. The lock is held during the cancel, so disconnect cannot
    // close the connection halfway through it, and an empty slot means there is nothing to cancel.
    return [slot = m_cancel] {
        const std::lock_guard lock(slot->mutex);
        if (slot->cancel) {
            slot->cancel();
        }
    };
}

void PostgresClientConnection::disconnect() {
    {
        // The slot is emptied before closing, so that a cancel from another thread cannot reach a
        // connection that is already closed.
        const std::lock_guard lock(m_cancel->mutex);
        m_cancel->cancel = {};
    }
    m_db.close();
    // Qt wants no handle to a connection left when it is removed by name, so m_db lets go of it
    // first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void PostgresClientConnection::setSession(const QString& user, const QString& program,
                                          const QList<int>& companies) {
    // The fields are set before publishing. If that fails they stay, and requirePublished tries
    // again with the new values before the next statement.
    m_user = user.trimmed();
    m_program = program.trimmed();
    m_companies = companies;
    publishCompanies();
}

void PostgresClientConnection::publishCompanies() {
    // Cleared first and set after the commit, so a throw at any step leaves the session marked as
    // unpublished.
    m_published = false;
    const auto fail = [](const QSqlQuery& q) {
        return EServerError({QStringLiteral("No fue posible registrar las empresas de la sesión"),
                             engineText(q.lastError()), q.lastQuery()});
    };
    // Old rows are replaced in one transaction: no reader sees the session halfway, with its
    // companies deleted and the new ones not yet in.
    Transaction transaction(m_server,
                            QStringLiteral("No fue posible registrar las empresas de la sesión"));
    QSqlQuery q(m_server);
    q.prepare(QStringLiteral("DELETE FROM AS_SESIO WHERE PID = ?"));
    q.bindValue(0, m_backend);
    if (!q.exec()) {
        throw fail(q);
    }
    q.prepare(QStringLiteral("INSERT INTO AS_SESIO (PID, COD_EMPR) VALUES (?, ?)"));
    // One row per company: backend 4711 with companies 1 and 3 gives (4711, 1) and (4711, 3). An
    // empty list leaves no rows.
    for (const int c : m_companies) {
        q.bindValue(0, m_backend);
        q.bindValue(1, c);
        if (!q.exec()) {
            throw fail(q);
        }
    }
    q.prepare(QStringLiteral("DELETE FROM AS_SESUS WHERE PID = ?"));
    q.bindValue(0, m_backend);
    if (!q.exec()) {
        throw fail(q);
    }
    // Before a user is set there is no row here, rather than one with an empty name.
    if (!m_user.isEmpty()) {
        q.prepare(
            QStringLiteral("INSERT INTO AS_SESUS (PID, COD_USUA, COD_PROG) VALUES (?, ?, ?)"));
        q.bindValue(0, m_backend);
        q.bindValue(1, m_user.toUpper());
        q.bindValue(2, m_program.toUpper());
        if (!q.exec()) {
            throw fail(q);
        }
    }
    transaction.commit(QStringLiteral("No fue posible registrar las empresas de la sesión"));
    m_published = true;
}

bool PostgresClientConnection::reviveServer() {
    return PostgresEngine().revive(m_server);
}

void PostgresClientConnection::requirePublished(const QString& originalText) {
    if (m_published) {
        return;
    }
    // No read runs without the session's companies on record.
    reviveServer();
    try {
        publishCompanies();
    } catch (const EServerError& e) {
        throw EServerError({kUnpublished, e.error().engineMessage, originalText});
    }
}

void PostgresClientConnection::setWriteBudget(qint64 bytes) {
    QSqlQuery q(m_server);
    // Each write starts with a full budget: the first inserts the row for this PID, later ones
    // overwrite what was left. It goes through the server connection, so it is not part of the
    // client's transaction.
    q.prepare(QStringLiteral("INSERT INTO AS_ESCRI (PID, RESTO) VALUES (?, ?) ON CONFLICT (PID) "
                             "DO UPDATE SET RESTO = EXCLUDED.RESTO"));
    q.bindValue(0, m_backend);
    q.bindValue(1, bytes);
    if (!q.exec()) {
        throw EServerError({QStringLiteral("No fue posible preparar la instrucción"),
                            engineText(q.lastError()), q.lastQuery()});
    }
}

// Returns only if the connection still works, and the caller then rethrows its own error.
// Otherwise it throws, whether reconnecting succeeded or not, so a caller never goes on with a
// statement begun on the old connection.
void PostgresClientConnection::recoverLostConnection(const QString& originalText) {
    PGconn* conn = connectionOf(m_db);
    if (conn != nullptr && PQstatus(conn) == CONNECTION_OK) {
        QSqlQuery probe(m_db);
        // PQstatus reports what libpq last knew and may still say OK after the server has gone, so
        // a real round trip decides.
        if (probe.exec(QStringLiteral("SELECT 1"))) {
            return;
        }
    }
    reviveServer();
    disconnect();
    try {
        connect();
    } catch (const EServerError& e) {
        throw EServerError({kUnpublished, e.error().engineMessage, originalText});
    }
    // Reached when the session is whole again. Any open transaction went with the old connection,
    // so the user is asked to repeat.
    throw EServerError({kLost, {}, originalText});
}

// Gives one entry per result column, in order: the upper-case table it comes from, or an empty
// string when it is computed, as in COUNT(*).
QStringList PostgresClientConnection::columnTables(const QSqlQuery& query) {
    QStringList tables;
    const PGresult* result = resultOf(query);
    const int columns = query.record().count();
    for (int i = 0; i < columns; ++i) {
        const Oid oid = result != nullptr ? PQftable(result, i) : InvalidOid;
        if (oid == InvalidOid) {
            tables.append(QString());
            continue;
        }
        auto it = m_tableNames.find(oid);
        if (it == m_tableNames.end()) {
            // Asked on the server connection, as the client one is still busy with the query being
            // described. Names are kept by oid, so a table is looked up once.
            QSqlQuery q(m_server);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT relname FROM pg_class WHERE oid = ?"));
            // An Oid is an unsigned 32-bit number, and one above 2147483647 would not fit an int.
            q.bindValue(0, qlonglong(oid));
            const QString name = q.exec() && q.next() ? q.value(0).toString().toUpper() : QString();
            it = m_tableNames.insert(oid, name);
        }
        tables.append(*it);
    }
    return tables;
}

void PostgresClientConnection::read(const ParsedStatement& statement, const ParamList& params,
                                    const QString& failureMessage, const QString& originalText,
                                    const Consumer& consume) {
    requirePublished(originalText);
    try {
        // Nothing to keep: the transaction only reads, and ends rolled back.
        const Transaction transaction(m_db, failureMessage, originalText);
        QSqlQuery mode(m_db);
        // Sent before the statement, so that even a function called from a SELECT cannot write.
        if (!mode.exec(QStringLiteral("SET TRANSACTION READ ONLY"))) {
            throw EServerError({failureMessage, engineText(mode.lastError()), originalText});
        }
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        prepareAndBind(query, statement, params, failureMessage, originalText);
        if (!query.exec()) {
            throw EServerError({query.lastError().nativeErrorCode() == QLatin1String(kDenied)
                                    ? kReserved
                                    : failureMessage,
                                engineText(query.lastError()), originalText});
        }
        // The rows are consumed while the transaction is open, since a forward-only query is read
        // as it goes; the consumer must keep what it needs before returning.
        consume(query, columnTables(query), nullptr);
        query.finish();
    } catch (const EServerError&) {
        // By now the transaction and its queries have been destroyed by the unwinding, so the
        // probe does not run inside an aborted transaction, and no query is left on a connection
        // about to be removed.
        recoverLostConnection(originalText);
        throw;
    }
}

GroupWrite PostgresClientConnection::plannedWrite(const ParsedStatement& statement,
                                                  const ParamList& params,
                                                  const QString& failureMessage,
                                                  const QString& originalText) {
    const QVariantList values = boundValues(statement, params, originalText);
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    texts.reserve(std::size_t(values.size()));
    for (const QVariant& v : values) {
        texts.push_back(isNullValue(v) ? QByteArray() : textOf(v));
        // A null pointer means SQL NULL to libpq, while an empty text still has a valid pointer
        // and is sent as ''. The buffers belong to texts, which must live until the call returns.
        pointers.push_back(isNullValue(v) ? nullptr : texts.back().constData());
    }
    // EXPLAIN without ANALYZE plans the statement but does not run it, so no row changes here.
    const QByteArray sql = "EXPLAIN (FORMAT JSON) " + statement.sql.toUtf8();
    // PQexecParams takes a single command, so a second statement after a semicolon is an error. No
    // parameter types are given; the server infers them from the text values.
    const Result plan(PQexecParams(connectionOf(m_db), sql.constData(), int(pointers.size()),
                                   nullptr, pointers.data(), nullptr, nullptr, 0));
    if (PQresultStatus(plan.get()) != PGRES_TUPLES_OK || PQntuples(plan.get()) != 1) {
        // Null when the failure carries no SQLSTATE; qstrcmp accepts that and finds no match,
        // leaving the general message.
        const char* state = PQresultErrorField(plan.get(), PG_DIAG_SQLSTATE);
        if (qstrcmp(state, "22001") == 0 || qstrcmp(state, "54000") == 0) {
            throw EServerError({writeBoundText(m_settings.maxStatementWriteBytes),
                                QString::fromUtf8(PQresultErrorMessage(plan.get())).trimmed(),
                                originalText});
        }
        if (qstrcmp(PQresultErrorField(plan.get(), PG_DIAG_SQLSTATE), kDenied) == 0) {
            const QString engine = QString::fromUtf8(PQresultErrorMessage(plan.get())).trimmed();
            throw EServerError({deniedMessage(engine, statement.sql), engine, originalText});
        }
        throw EServerError({failureMessage,
                            QString::fromUtf8(PQresultErrorMessage(plan.get())).trimmed(),
                            originalText});
    }
    // The JSON is one array with an object per planned statement, whose tree is under "Plan".
    const QJsonArray plans = QJsonDocument::fromJson(PQgetvalue(plan.get(), 0, 0)).array();
    QList<GroupWrite> writes;
    bool other = false;
    for (const QJsonValue& p : plans) {
        collectWrites(p.toObject().value(QLatin1String("Plan")).toObject(), writes, other);
    }
    // A plain SELECT gives no writes, and a DELETE with an UPDATE in its WITH clause gives two;
    // both are refused.
    if (other || writes.size() != 1) {
        throw EServerError({kOnlyGroup, {}, originalText});
    }
    return writes.first();
}

int PostgresClientConnection::write(const ParsedStatement& statement, const ParamList& params,
                                    const QString& failureMessage, const QString& originalText,
                                    const std::function<void(const GroupWrite&)>& approve) {
    requirePublished(originalText);
    int changed = 0;
    try {
        Transaction transaction(m_db, failureMessage, originalText);
        // The plan is the engine's own reading of the statement: one write, on one table.
        const GroupWrite planned =
            plannedWrite(parseParameters(originalText, MarkerStyle::Numbered), params,
                         failureMessage, originalText);
        if (!isClientWritable(planned.table)) {
            throw EServerError({QStringLiteral("La tabla %1 es del servidor; los clientes no la "
                                               "modifican")
                                    .arg(planned.table),
                                {},
                                originalText});
        }
        // Called before anything is changed. An EServerError thrown from it leaves through the
        // handler below, with the transaction uncommitted.
        approve(planned);
        setWriteBudget(m_settings.maxStatementWriteBytes);
        // The rows it changes stay locked while it runs: it gets a bound of its own.
        const int bound = m_settings.groupStatementSeconds;
        QSqlQuery limit(m_db);
        if (!limit.exec(
                QStringLiteral("SET LOCAL statement_timeout = %1").arg(qint64(bound) * 1000))) {
            throw EServerError({failureMessage, engineText(limit.lastError()), originalText});
        }
        QElapsedTimer running;
        running.start();
        QSqlQuery query(m_db);
        // A value too long for its column may already fail as the statement is planned.
        const auto refuseTooMuch = [&] {
            const QString code = query.lastError().nativeErrorCode();
            if (code == u"54000" || code == u"22001") {
                throw EServerError({writeBoundText(m_settings.maxStatementWriteBytes),
                                    engineText(query.lastError()), originalText});
            }
        };
        try {
            prepareAndBind(query, statement, params, failureMessage, originalText);
        } catch (const EServerError&) {
            refuseTooMuch();
            throw;
        }
        if (!query.exec()) {
            refuseTooMuch();
            const QString code = query.lastError().nativeErrorCode();
            // A cancel through canceller() ends with the same code as the time-out. Only if the
            // whole bound has passed is it reported as one: with 30 seconds, a cancel after 5
            // gives the general message.
            if (code == u"57014" && running.elapsed() >= qint64(bound) * 1000) {
                throw EServerError(
                    {groupTimeoutText(bound), engineText(query.lastError()), originalText});
            }
            throw EServerError({failureMessage, engineText(query.lastError()), originalText});
        }
        // Read before finish(), after which the query is inactive and would report -1.
        changed = query.numRowsAffected();
        query.finish();
        // Anything that throws before this leaves the write rolled back.
        transaction.commit(failureMessage, originalText);
    } catch (const EServerError&) {
        // As in read, the transaction has already been undone by the unwinding; if the connection
        // was lost, its message replaces the original error.
        recoverLostConnection(originalText);
        throw;
    }
    return changed;
}

} // namespace tarvik::appserver
