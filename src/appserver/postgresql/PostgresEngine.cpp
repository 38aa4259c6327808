/*
 * Opens the server's PostgreSQL connections and prepares a database so that client SQL runs under
 * a restricted role. The preparation turns the table definitions into grants, row policies, views
 * and triggers. Session tables keyed by backend number tie these to a session: SQL functions and
 * triggers look up the row of pg_backend_pid(), so one shared role serves clients with different
 * users and companies. Role creation comes first, then one transaction for the rest, then a check
 * that the dangerous built-in functions are out of the role's reach. The remaining methods size
 * the session limit, sort errors, reopen lost connections and build cancel requests.
 */
#include "PostgresEngine.h"

#include "PostgresClientConnection.h"

#include "appserver/core/RowAccess.h"

#include "platform/db/IAppServer.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <climits>
#include <libpq-fe.h>
#include <memory>

namespace tarvik::appserver {

// Registers the connection under connectionName and hands it over open, with its session settings
// applied. On failure the name is unregistered again, so a later attempt may reuse it. The open
// mode makes no difference here.
QSqlDatabase PostgresEngine::open(const DatabaseSettings& settings, const QString& connectionName,
                                  OpenMode) const {
    // Only for the error message: host srv, port 5432 and name ventas give srv:5432/ventas.
    const QString where =
        QStringLiteral("%1:%2/%3").arg(settings.host).arg(settings.port).arg(settings.name);
    // libpq falls back to a database named after the user when it gets no name, so an empty one is
    // refused before connecting.
    if (settings.name.trimmed().isEmpty()) {
        throw EServerError(
            {QStringLiteral("No se ha indicado el nombre de la base de datos"), {}, {}});
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.name);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        // The engine's text is read first, because the next line drops the connection it comes
        // from.
        const QString text = engineText(db.lastError());
        // Qt keeps a connection in use while a QSqlDatabase still refers to it, so this copy is
        // let go before the name is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EServerError(
            {QStringLiteral("No fue posible conectar con la base de datos %1").arg(where),
             text,
             {}});
    }
    QSqlQuery q(db);
    // LOCALTIMESTAMP follows the session's time zone, so on this connection serverNow reads UTC.
    q.exec(QStringLiteral("SET TIME ZONE 'UTC'"));
    // The server's own writes do not queue behind a client's long statement.
    q.exec(QStringLiteral("SET lock_timeout = %1").arg(qint64(settings.lockWaitSeconds) * 1000));
    return db;
}

namespace {
// What would let one client session reach another: signalling other backends, and
// large objects (stored outside every table, never removed, readable by anyone).
const QStringList kClientMustNotRun{
    QStringLiteral("pg_terminate_backend(integer, bigint)"),
    QStringLiteral("pg_cancel_backend(integer)"),
    QStringLiteral("lo_creat(integer)"),
    QStringLiteral("lo_create(oid)"),
    QStringLiteral("lo_from_bytea(oid, bytea)"),
    QStringLiteral("lo_import(text)"),
    QStringLiteral("lo_import(text, oid)"),
    QStringLiteral("lo_open(oid, integer)"),
    QStringLiteral("lo_put(oid, bigint, bytea)"),
    QStringLiteral("lo_get(oid)"),
    QStringLiteral("lo_get(oid, bigint, integer)"),
    QStringLiteral("lo_unlink(oid)"),
};

// What one client could hold of the whole server past its statement: advisory locks
// fill the shared lock table, and while they are held no new connection, the
// superuser's included, can start. Clients have no use for them.
const QStringList kServerWideFunctions{
    QStringLiteral("pg_advisory_lock(bigint)"),
    QStringLiteral("pg_advisory_lock(integer, integer)"),
    QStringLiteral("pg_advisory_lock_shared(bigint)"),
    QStringLiteral("pg_advisory_lock_shared(integer, integer)"),
    QStringLiteral("pg_try_advisory_lock(bigint)"),
    QStringLiteral("pg_try_advisory_lock(integer, integer)"),
    QStringLiteral("pg_try_advisory_lock_shared(bigint)"),
    QStringLiteral("pg_try_advisory_lock_shared(integer, integer)"),
    QStringLiteral("pg_advisory_xact_lock(bigint)"),
    QStringLiteral("pg_advisory_xact_lock(integer, integer)"),
    QStringLiteral("pg_advisory_xact_lock_shared(bigint)"),
    QStringLiteral("pg_advisory_xact_lock_shared(integer, integer)"),
    QStringLiteral("pg_try_advisory_xact_lock(bigint)"),
    QStringLiteral("pg_try_advisory_xact_lock(integer, integer)"),
    QStringLiteral("pg_try_advisory_xact_lock_shared(bigint)"),
    QStringLiteral("pg_try_advisory_xact_lock_shared(integer, integer)"),
};

// Each entry must exist on the server with exactly this argument list, since both REVOKE and
// has_function_privilege fail on a signature they cannot find.
QStringList revokedFunctions() {
    return kClientMustNotRun + kServerWideFunctions;
}

// Quotes a name for use as an SQL identifier, doubling inner quotes: a"b becomes "a""b". A quoted
// name keeps its case, so it matches rolname exactly as the role queries compare it.
QString identifier(const QString& name) {
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// The users' mailbox passwords: a session reads only its own user's.
bool isSessionOnlyColumn(const QString& table, const QString& column) {
    // Both the column grants and the client views ask this: a column named here is left out of the
    // grant and comes back in the view behind a condition on the user.
    return table.compare(QLatin1String("GN_USUAR"), Qt::CaseInsensitive) == 0 &&
           column.compare(QLatin1String("PAS_MBOX"), Qt::CaseInsensitive) == 0;
}

// Runs the preparation's statements on one connection and turns the first failure into an
// exception carrying the SQL. It keeps a reference, so the connection must outlive it.
class Setup {
public:
    explicit Setup(QSqlDatabase& db) : m_db(db) {}
    void exec(const QString& sql) {
        QSqlQuery q(m_db);
        if (!q.exec(sql)) {
            throw EServerError({QStringLiteral("No fue posible preparar el acceso de los clientes"),
                                engineText(q.lastError()), sql});
        }
    }
    // Binds the values by position and returns the first column of the first row. No row gives an
    // invalid QVariant, which reads as 0 or false; the role query relies on this to recognise a
    // missing role.
    QVariant scalar(const QString& sql, const QVariantList& values) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        bool ok = q.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i) {
            q.bindValue(i, values[i]);
        }
        if (!ok || !q.exec()) {
            throw EServerError({QStringLiteral("No fue posible preparar el acceso de los clientes"),
                                engineText(q.lastError()), sql});
        }
        return q.next() ? q.value(0) : QVariant();
    }

private:
    QSqlDatabase& m_db;
};

// Narrows rows and columns by the session's user and program, stamps the audit columns and builds
// the client views. It runs inside the caller's transaction, and who must already be quoted as an
// identifier.
void prepareSessionRows(Setup& setup, const QString& who, const Engine& engine) {
    // The user and program of each client session, by its backend; only the server
    // writes it.
    setup.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS AS_SESUS (PID INTEGER PRIMARY KEY, "
                              "COD_USUA VARCHAR(8) NOT NULL, COD_PROG VARCHAR(20) NOT NULL)"));
    for (const auto& [function, column] :
         {std::pair{"tarvik_usuario_sesion", "COD_USUA"}, {"tarvik_programa_sesion", "COD_PROG"}}) {
        // SECURITY DEFINER lets the client learn its own row without any right on AS_SESUS.
        // pg_temp is named last because PostgreSQL otherwise searches it first, and a temporary
        // table called AS_SESUS would take the real one's place. A backend without a row gets
        // null.
        setup.exec(
            QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS TEXT LANGUAGE sql "
                           "STABLE SECURITY DEFINER SET search_path = public, pg_temp AS "
                           "$$ SELECT %2::TEXT FROM AS_SESUS WHERE PID = pg_backend_pid() $$")
                .arg(QLatin1String(function), QLatin1String(column)));
        // PostgreSQL lets everyone execute a new function, so the general right is withdrawn
        // before the client role gets its own.
        setup.exec(
            QStringLiteral("REVOKE ALL ON FUNCTION %1() FROM PUBLIC").arg(QLatin1String(function)));
        setup.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION %1() TO %2")
                       .arg(QLatin1String(function), who));
    }
    // Notes of a user, merges and reports of a program: on top of the companies.
    RowScope scope{QStringLiteral("tarvik_usuario_sesion()"),
                   QStringLiteral("tarvik_programa_sesion()"),
                   QStringLiteral("public.GN_NOTAS"),
                   {}};
    // Whether a note is the session's, for the rows that belong to a note; it reads
    // the notes as the owner, since the client role reads them only through its view.
    // Priced as a plain comparison, so that the planner reads the rows as it would
    // without it (the forms list them in the order read).
    setup.exec(QStringLiteral("CREATE OR REPLACE FUNCTION tarvik_nota_de_sesion(TEXT, INTEGER) "
                              "RETURNS BOOLEAN LANGUAGE sql STABLE SECURITY DEFINER COST 1 SET "
                              "search_path = public, pg_temp AS $$ SELECT %1 $$")
                   .arg(noteOfRowCondition(QStringLiteral("$1"), QStringLiteral("$2"), scope)));
    setup.exec(QStringLiteral("REVOKE ALL ON FUNCTION tarvik_nota_de_sesion(TEXT, INTEGER) FROM "
                              "PUBLIC"));
    setup.exec(
        QStringLiteral("GRANT EXECUTE ON FUNCTION tarvik_nota_de_sesion(TEXT, INTEGER) TO %1")
            .arg(who));
    // From here on the conditions can go through the function just created; its own body was built
    // while this field was still empty.
    scope.noteFunction = QStringLiteral("tarvik_nota_de_sesion");
    scope.notesTable = QStringLiteral("GN_NOTAS");
    for (const TableDef& t : schemaTables()) {
        const QString own = rowScopeCondition(t.name, t.name, scope);
        // Dropped before the test below, so that a table that no longer has a condition also loses
        // the policy of an earlier run. CREATE POLICY cannot replace an existing one either.
        setup.exec(QStringLiteral("DROP POLICY IF EXISTS tarvik_alcance ON %1").arg(t.name));
        // The notes table needs no policy for the client role: its direct rights are revoked
        // further down and the view applies the condition column by column.
        if (own.isEmpty() || isNoteKeyColumn(t.name, QStringLiteral("RMT_NOTA"))) {
            continue;
        }
        setup.exec(QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(t.name));
        // Permissive policies are joined with OR and restrictive ones with AND. On a table with
        // companies this one must be restrictive, or it would widen tarvik_empresas instead of
        // narrowing it. On a table without companies it must be permissive, because with only
        // restrictive policies no row is visible.
        setup.exec(QStringLiteral("CREATE POLICY tarvik_alcance ON %1 AS %2 TO %3 USING (%4) "
                                  "WITH CHECK (%4)")
                       .arg(t.name,
                            hasCompanyColumn(t) ? QStringLiteral("RESTRICTIVE")
                                                : QStringLiteral("PERMISSIVE"),
                            who, own));
    }
    // A group statement's audit columns name the session's user and the server's time,
    // whatever it set them to.
    setup.exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION tarvik_sella_auditoria() RETURNS trigger LANGUAGE plpgsql "
        "SECURITY DEFINER SET search_path = public, pg_temp AS $$ DECLARE u TEXT; BEGIN "
        "SELECT COD_USUA INTO u FROM AS_SESUS WHERE PID = pg_backend_pid(); "
        "IF u IS NOT NULL THEN NEW.ACT_USUA := u; NEW.ACT_HORA := LOCALTIMESTAMP(3); END IF; "
        "RETURN NEW; END $$"));
    // Firing a trigger needs no EXECUTE right on its function, so client updates still work after
    // this.
    setup.exec(QStringLiteral("REVOKE ALL ON FUNCTION tarvik_sella_auditoria() FROM PUBLIC"));
    for (const QString& name : clientWritableTables()) {
        const TableDef* t = findTable(name);
        // The trigger function assigns both ACT_USUA and ACT_HORA, so a table with the first
        // column must have the second too, or its updates fail. A backend without a row in
        // AS_SESUS keeps the values its statement gave.
        if (t->column(QStringLiteral("ACT_USUA")) == nullptr) {
            continue;
        }
        setup.exec(QStringLiteral("DROP TRIGGER IF EXISTS tarvik_auditoria ON %1").arg(t->name));
        setup.exec(QStringLiteral("CREATE TRIGGER tarvik_auditoria BEFORE UPDATE ON %1 FOR EACH "
                                  "ROW EXECUTE FUNCTION tarvik_sella_auditoria()")
                       .arg(t->name));
    }
    // The tables whose columns a client may not read whole are read through views of
    // the same name, first on the client role's path: the mailbox password of the
    // session's own user only, the hidden columns as null.
    setup.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(kClientViewSchema));
    setup.exec(QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM PUBLIC").arg(kClientViewSchema));
    setup.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(kClientViewSchema, who));
    for (const TableDef& t : schemaTables()) {
        QStringList columns;
        bool hides = false;
        bool sessionOnly = false;
        // True for the one table whose key columns include RMT_NOTA, the notes.
        const bool notes = isNoteKeyColumn(t.name, QStringLiteral("RMT_NOTA"));
        for (const ColumnDef& c : t.columns) {
            // The key columns of every note stay readable; the others read as null when the note
            // is outside the session's scope. The row itself is not filtered out.
            if (notes && !isNoteKeyColumn(t.name, c.name)) {
                sessionOnly = true;
                columns.append(QStringLiteral("CASE WHEN %1 THEN %2 END AS %2")
                                   .arg(rowScopeCondition(t.name, t.name, scope), c.name));
            } else if (isHiddenColumn(t.name, c.name)) {
                // The null is cast because a bare NULL would make the view's column text, and
                // clients would see another type than the table declares.
                hides = true;
                columns.append(
                    QStringLiteral("CAST(NULL AS %1) AS %2").arg(engine.columnType(c), c.name));
            } else if (isSessionOnlyColumn(t.name, c.name)) {
                // Besides marking the column, this selects a view with its owner's rights below,
                // even when the table has hidden columns as well.
                sessionOnly = true;
                // Blanks and case are removed on the table's side only, so AS_SESUS must hold the
                // user in upper case without trailing blanks. With no session row the comparison
                // is null and the column reads as null.
                columns.append(QStringLiteral("CASE WHEN UPPER(RTRIM(COD_USUA)) = "
                                              "tarvik_usuario_sesion() THEN %1 END AS %1")
                                   .arg(c.name));
            } else {
                columns.append(c.name);
            }
        }
        // The view is rebuilt because CREATE OR REPLACE VIEW cannot remove or retype columns. A
        // table that no longer needs a view loses it here, and clients then reach the table
        // itself. Dropping also discards the grant, which is why it is given again below.
        setup.exec(QStringLiteral("DROP VIEW IF EXISTS %1.%2").arg(kClientViewSchema, t.name));
        if (!hides && !sessionOnly) {
            continue;
        }
        // A view of hidden columns reads as the client (its companies hold); the
        // mailbox and notes views must read what the client may not, on tables without
        // companies.
        setup.exec(QStringLiteral("CREATE VIEW %1.%2 WITH (%3) AS SELECT %4 FROM public.%2")
                       .arg(kClientViewSchema, t.name,
                            sessionOnly ? QStringLiteral("security_barrier")
                                        : QStringLiteral("security_invoker = true"),
                            columns.join(QLatin1String(", "))));
        setup.exec(
            QStringLiteral("GRANT SELECT ON %1.%2 TO %3").arg(kClientViewSchema, t.name, who));
        if (notes) {
            // Only through the view; group statements never write the notes.
            setup.exec(QStringLiteral("REVOKE ALL ON public.%1 FROM %2").arg(t.name, who));
        }
    }
}

// The functions belong to the superuser: only a superuser revokes them; an owner
// that is not one leaves them to the statements requireRevoked prints.
void revokeFromPublic(Setup& setup) {
    if (!setup
             .scalar(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"),
                     {})
             .toBool()) {
        return;
    }
    for (const QString& f : revokedFunctions()) {
        setup.exec(QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC").arg(f));
    }
}

// What a client's statement may write: the server sets its budget in AS_ESCRI before
// each one, and every row it changes spends its size from it. The owner's own writes
// spend nothing.
void installWriteBudget(Setup& setup, const QString& role) {
    // Here the role name goes inside a string literal, not an identifier, so single quotes are
    // doubled instead of double quotes.
    QString literal = role;
    literal.replace(u'\'', QLatin1String("''"));
    setup.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS AS_ESCRI (PID INTEGER PRIMARY KEY, "
                              "RESTO BIGINT NOT NULL)"));
    // Inside a SECURITY DEFINER function current_user is the owner, so session_user is what tells
    // a client apart. With a budget of 1000 and rows of 400 bytes the rest goes 600, 200, -200,
    // and the third row fails the whole statement; reaching exactly 0 is still allowed. A client
    // backend without a row in AS_ESCRI gets null and is refused at its first update.
    setup.exec(
        QStringLiteral("CREATE OR REPLACE FUNCTION tarvik_cuenta_escritura() RETURNS trigger "
                       "LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$ "
                       "DECLARE left_bytes BIGINT; BEGIN "
                       "IF session_user <> '%1' THEN RETURN NEW; END IF; "
                       "UPDATE AS_ESCRI SET RESTO = RESTO - pg_column_size(NEW) "
                       "WHERE PID = pg_backend_pid() RETURNING RESTO INTO left_bytes; "
                       "IF left_bytes IS NULL OR left_bytes < 0 THEN RAISE EXCEPTION "
                       "'TARVIK_ESCRITURA_EXCESIVA' USING ERRCODE = '54000'; END IF; "
                       "RETURN NEW; END $$")
            .arg(literal));
    setup.exec(QStringLiteral("REVOKE ALL ON FUNCTION tarvik_cuenta_escritura() FROM PUBLIC"));
    for (const QString& table : clientWritableTables()) {
        setup.exec(QStringLiteral("DROP TRIGGER IF EXISTS tarvik_escritura ON %1").arg(table));
        // PostgreSQL fires triggers of the same kind in name order, so tarvik_auditoria runs
        // before tarvik_escritura and the size is measured on the row with its audit columns
        // already stamped.
        setup.exec(QStringLiteral("CREATE TRIGGER tarvik_escritura BEFORE UPDATE ON %1 FOR EACH "
                                  "ROW EXECUTE FUNCTION tarvik_cuenta_escritura()")
                       .arg(table));
    }
}

// Asks for the role's effective right, which includes what it gets through PUBLIC, so it does not
// matter who did the revoking or when. All the functions still open are gathered first, so the
// message gives a single list to run.
void requireRevoked(Setup& setup, const QString& role) {
    QStringList missing;
    for (const QString& f : revokedFunctions()) {
        if (setup
                .scalar(QStringLiteral("SELECT has_function_privilege(?, ?, 'EXECUTE')"), {role, f})
                .toBool()) {
            missing.append(f);
        }
    }
    if (!missing.isEmpty()) {
        throw EServerError(
            {QStringLiteral("El rol %1 de los clientes todavía puede ejecutar %2. Un superusuario "
                            "debe ejecutar en la base de datos %3:\n%4\ny después se repite "
                            "\"tarvik-appserver init\"")
                 .arg(role, missing.join(QLatin1String(", ")),
                      setup.scalar(QStringLiteral("SELECT current_database()"), {}).toString(),
                      PostgresEngine::superuserStatements(missing).join(u'\n')),
             {},
             {}});
    }
}
} // namespace

// Gives one REVOKE statement naming all the functions, for a superuser to run by hand. An empty
// argument means the full list.
QStringList PostgresEngine::superuserStatements(const QStringList& functions) {
    // One branch is a temporary, so the conditional yields a temporary list whose life the
    // reference extends to the end of the function.
    const QStringList& list = functions.isEmpty() ? revokedFunctions() : functions;
    return {QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC;")
                .arg(list.join(QLatin1String(", ")))};
}

// Brings the client role and its rights to the state the table definitions describe. It may be
// repeated: objects are created if absent, replaced, or dropped and made again.
void PostgresEngine::prepareClientAccess(QSqlDatabase& db, const DatabaseSettings& settings) const {
    const QString role = settings.clientRole();
    const QString who = identifier(role);
    Setup setup(db);
    // Read through scalar, this gives 0 for no such role, 1 for an ordinary role and 2 for one
    // with a privilege that would let it around the restrictions.
    const QString roleQuery = QStringLiteral(
        "SELECT CASE WHEN rolsuper OR rolbypassrls OR rolcreaterole OR rolcreatedb THEN 2 "
        "ELSE 1 END FROM pg_roles WHERE rolname = ?");
    // The role is made before the transaction opens: inside one, a failed CREATE ROLE would abort
    // it and the query that follows could not run. An existing role keeps the password it has.
    if (setup.scalar(roleQuery, {role}).toInt() == 0) {
        // CREATE ROLE takes no bound parameters, so the driver formats the password as a quoted
        // literal.
        QSqlField password(QStringLiteral("p"), QMetaType::fromType<QString>());
        password.setValue(settings.clientRolePassword());
        QSqlQuery create(db);
        // Without a password of its own the role has none, and connects as the
        // database's authentication allows.
        const QString withPassword =
            settings.clientRolePassword().isEmpty()
                ? QString()
                : QStringLiteral(" PASSWORD %1").arg(db.driver()->formatValue(password));
        // A failed CREATE ROLE is forgiven when the role now exists, as when another process made
        // it in between.
        if (!create.exec(QStringLiteral("CREATE ROLE %1 LOGIN%2").arg(who, withPassword)) &&
            setup.scalar(roleQuery, {role}).toInt() == 0) {
            throw EServerError(
                {QStringLiteral("Falta el rol %1 con el que se ejecutan las instrucciones de los "
                                "clientes; créelo como superusuario (véase el README)")
                     .arg(role),
                 engineText(create.lastError()),
                 {}});
        }
    }
    // Asked again so that the check covers both a role found and one just created.
    if (setup.scalar(roleQuery, {role}).toInt() == 2) {
        throw EServerError({QStringLiteral("El rol %1 de los clientes no puede tener privilegios "
                                           "de superusuario, BYPASSRLS, CREATEROLE ni CREATEDB")
                                .arg(role),
                            {},
                            {}});
    }
    Transaction transaction(db);
    // The companies of each client session, by its backend; only the server writes it.
    setup.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS AS_SESIO (PID INTEGER NOT NULL, "
                              "COD_EMPR SMALLINT NOT NULL)"));
    setup.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS AS_SESIO_PID ON AS_SESIO (PID)"));
    // A backend without companies gets an empty array, not null, and = ANY over it is false, so an
    // unpublished session sees no rows of tables with companies. With companies 1 and 3 listed, a
    // row of company 2 is left out.
    setup.exec(
        QStringLiteral("CREATE OR REPLACE FUNCTION tarvik_empresas_sesion() RETURNS SMALLINT[] "
                       "LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS "
                       "$$ SELECT COALESCE(array_agg(COD_EMPR), '{}') FROM AS_SESIO "
                       "WHERE PID = pg_backend_pid() $$"));
    setup.exec(QStringLiteral("REVOKE ALL ON FUNCTION tarvik_empresas_sesion() FROM PUBLIC"));
    setup.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION tarvik_empresas_sesion() TO %1").arg(who));
    // Starts from nothing, so that a column or table granted by an earlier run does not stay
    // readable after becoming protected. Revoking on a table also removes its column grants. Other
    // sessions do not see the gap, as it is all in one transaction.
    setup.exec(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(who));
    setup.exec(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(who));
    for (const TableDef& t : schemaTables()) {
        if (isPrivateTable(t.name)) {
            continue;
        }
        // The columns the role may read directly. With one of 12 left out, the grant names the
        // other 11, and SELECT * on the table itself is then refused.
        QStringList readable;
        for (const ColumnDef& c : t.columns) {
            if (!isProtectedColumn(t.name, c.name) && !isHiddenColumn(t.name, c.name) &&
                !isSessionOnlyColumn(t.name, c.name)) {
                readable.append(c.name);
            }
        }
        if (readable.size() == t.columns.size()) {
            setup.exec(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(t.name, who));
        } else {
            setup.exec(QStringLiteral("GRANT SELECT (%1) ON %2 TO %3")
                           .arg(readable.join(QLatin1String(", ")), t.name, who));
        }
        if (isClientWritable(t.name)) {
            setup.exec(QStringLiteral("GRANT UPDATE, DELETE ON %1 TO %2").arg(t.name, who));
        }
        if (hasCompanyColumn(t)) {
            const QString inSession =
                QStringLiteral("%1 = ANY (tarvik_empresas_sesion())").arg(kCompanyColumn);
            // Row security is not forced, so the table's owner still sees and writes every row.
            setup.exec(QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(t.name));
            setup.exec(QStringLiteral("DROP POLICY IF EXISTS tarvik_empresas ON %1").arg(t.name));
            // USING picks the rows a statement may see or touch; WITH CHECK tests the new row, so
            // an update cannot move one to a company outside the session.
            setup.exec(QStringLiteral("CREATE POLICY tarvik_empresas ON %1 TO %2 USING (%3) "
                                      "WITH CHECK (%3)")
                           .arg(t.name, who, inSession));
        }
    }
    // Must follow the loop above: it takes back the grant that loop gave on the notes, and its
    // restrictive policies let rows through only beside tarvik_empresas.
    prepareSessionRows(setup, who, *this);
    revokeFromPublic(setup);
    installWriteBudget(setup, role);
    transaction.commit(QStringLiteral("No fue posible preparar el acceso de los clientes"));
    // Comes after the commit, so when it throws the preparation is already stored.
    requireRevoked(setup, role);
}

// The client connection keeps the reference to server, which must therefore outlive it.
std::unique_ptr<ClientConnection> PostgresEngine::openClient(const DatabaseSettings& settings,
                                                             const QString& connectionName,
                                                             QSqlDatabase& server) const {
    return std::make_unique<PostgresClientConnection>(settings, connectionName, server);
}

// Tells how many more sessions can start, never less than 1, by taking the tightest of the limits.
int PostgresEngine::sessionRoom(QSqlDatabase& db, const DatabaseSettings& settings) const {
    // Each session holds two backends (the server's and its client's); the limits are
    // the server's slots for ordinary roles, the database's and each role's own. The
    // connection asking is among those counted, and closes.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Column 0 is the free server slots; 1 and 2, 3 and 4, 5 and 6 are limit and use of the
    // database, the owner and the client role. A server without reserved_connections returns null
    // for it, counted as 0.
    q.prepare(QStringLiteral(
        "SELECT current_setting('max_connections')::int "
        "- current_setting('superuser_reserved_connections')::int "
        "- COALESCE(NULLIF(current_setting('reserved_connections', true), '')::int, 0) "
        "- (SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend'), "
        "(SELECT datconnlimit FROM pg_database WHERE datname = current_database()), "
        "(SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()), "
        "(SELECT rolconnlimit FROM pg_roles WHERE rolname = ?), "
        "(SELECT count(*) FROM pg_stat_activity WHERE usename = ?), "
        "(SELECT rolconnlimit FROM pg_roles WHERE rolname = ?), "
        "(SELECT count(*) FROM pg_stat_activity WHERE usename = ?)"));
    q.bindValue(0, settings.user);
    q.bindValue(1, settings.user);
    q.bindValue(2, settings.clientRole());
    q.bindValue(3, settings.clientRole());
    if (!q.exec() || !q.next()) {
        throw EServerError({QStringLiteral("No fue posible leer el límite de conexiones de la "
                                           "base de datos"),
                            engineText(q.lastError()), q.lastQuery()});
    }
    // A negative limit means unlimited. INT_MAX / 2 stands for it, large enough never to be the
    // minimum and far from overflowing. The 1 added gives back the asking connection's own place.
    const auto free = [&](int limitColumn, int usedColumn) {
        const int limit = q.value(limitColumn).toInt();
        return limit < 0 ? INT_MAX / 2 : limit - q.value(usedColumn).toInt() + 1;
    };
    // With 100 connections, 3 reserved and 11 in use, this one included, column 0 is 86 and server
    // is 87; (87 - 1) / 2 then allows 43 sessions.
    const int server = q.value(0).toInt() + 1;
    const int database = free(1, 2);
    const int owner = free(3, 4);
    // No 1 is added here, because the asking connection is opened as settings.user and not as the
    // client role.
    const int client =
        q.value(5).toInt() < 0 ? INT_MAX / 2 : q.value(5).toInt() - q.value(6).toInt();
    // Server and database slots are halved since a session takes two of them, while each role
    // supplies one backend per session. The 1 subtracted leaves a slot spare.
    const int room = std::min({(server - 1) / 2, (database - 1) / 2, owner - 1, client});
    return std::max(room, 1);
}

QString PostgresEngine::blobTypeName() const {
    return QStringLiteral("BYTEA");
}

// LOCALTIMESTAMP stands still within a transaction, so repeated calls inside one return its start
// time, to the millisecond.
QDateTime PostgresEngine::serverNow(QSqlDatabase& db) const {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT LOCALTIMESTAMP(3)")) || !q.next()) {
        throw EServerError({QStringLiteral("No fue posible leer la fecha del servidor"),
                            engineText(q.lastError()), q.lastQuery()});
    }
    return q.value(0).toDateTime();
}

// Goes by SQLSTATE and not by message text, which changes with the server's language. What is not
// listed, deadlocks included, becomes Other.
Engine::ErrorKind PostgresEngine::classify(const QSqlError& error) const {
    const QString code = error.nativeErrorCode();
    if (code == u"23505") {
        return ErrorKind::DuplicateKey;
    }
    if (code == u"23502") {
        return ErrorKind::MissingValue;
    }
    // Raised when a lock wait passes the lock_timeout that open sets.
    if (code == u"55P03") {
        return ErrorKind::Busy;
    }
    return ErrorKind::Other;
}

// Returns false when the connection still answers. True means the old one was given up, whether or
// not the new one opened; anything bound to the old backend, such as its open transaction, is
// gone.
bool PostgresEngine::revive(QSqlDatabase& db) const {
    const QVariant handle = db.driver()->handle();
    // The variant stores the pointer itself, so its data is a pointer to a PGconn pointer. The
    // type name is checked before the cast, and another handle counts as a lost connection.
    const PGconn* connection = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                                    qstrcmp(handle.typeName(), "pg_conn*") == 0)
                                   ? *static_cast<PGconn* const*>(handle.constData())
                                   : nullptr;
    // PQstatus only knows what libpq noticed in its last exchange and can still say OK after the
    // server went away, so a query has to confirm it. The probe also fails inside an aborted
    // transaction, and the connection is then reopened too.
    if (connection != nullptr && PQstatus(connection) == CONNECTION_OK) {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1"))) {
            return false;
        }
    }
    db.close();
    // Opens with the parameters the connection already holds. The new backend starts from default
    // settings, so the time zone is set again.
    if (db.open()) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET TIME ZONE 'UTC'"));
    }
    return true;
}

// Returns a function that asks the server to stop what this connection is running, or an empty one
// when no request can be built; callers must test it before calling.
std::function<void()> PostgresEngine::canceller(QSqlDatabase& db) const {
    const QVariant handle = db.driver()->handle();
    // The driver names the handle by libpq's struct, "pg_conn*".
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                              qstrcmp(handle.typeName(), "pg_conn*") != 0)) {
        return {};
    }
    PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    // A cancel request travels on a connection of its own, so any thread may send it.
    const std::shared_ptr<PGcancel> cancel(PQgetCancel(connection), PQfreeCancel);
    if (!cancel) {
        return {};
    }
    // The captured pointer keeps the request alive after the connection closes. It names the
    // backend of the moment it was made, so a reconnected database needs a new canceller.
    return [cancel] {
        char error[256];
        // This only sends the request. The cancelled statement reports its own error on its own
        // connection, and a statement that has already finished is unaffected.
        PQcancel(cancel.get(), error, int(sizeof error));
    };
}

} // namespace tarvik::appserver
