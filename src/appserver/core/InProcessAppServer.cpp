/*
 * Serves one client session inside the process: it reads record packets, applies deltas, runs
 * group DELETE and UPDATE statements and calls registered server functions. Two database sessions
 * are in play: m_db does the server's own work, including the resolver's writes, while m_client
 * runs the SQL text the client sends. The login state, the program, its rights string and the
 * companies are members that the calls consult before they touch data. Reads and deltas report
 * refusals by throwing EServerError, whereas EjecutarSQL and Generic mostly turn them into a
 * status of 1 with a text.
 */
#include "InProcessAppServer.h"

#include "DeltaResolver.h"
#include "GenericFunctions.h"
#include "MailboxPassword.h"
#include "RecordFetcher.h"
#include "RowAccess.h"
#include "SchemaManager.h"
#include "SqlText.h"

#include <QSqlQuery>
#include <atomic>

namespace tarvik::appserver {

namespace {
// Qt keeps connection names in one process-wide registry, so two servers must not share one. The
// atomic counter keeps names distinct when servers are built on different threads; the first is
// tarvik-appserver-1.
std::atomic<quint64> g_connectionSerial{0};

EServerError serverError(const QString& message, const QString& engine = {},
                         const QString& statement = {}) {
    return EServerError({message, engine, statement});
}

// Lets a caller send a bare value where a list is expected: the text "X" becomes a list of one
// item, a null value an empty list.
QVariantList asList(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QVariantList ||
        v.metaType().id() == QMetaType::QStringList) {
        return v.toList();
    }
    return isNullValue(v) ? QVariantList() : QVariantList{v};
}

// An empty list passes too, so an empty last item of a group statement is taken as "no pairs" and
// not as an audit value.
bool isNamedValueList(const QVariant& v) {
    if (v.metaType().id() != QMetaType::QVariantList) {
        return false;
    }
    for (const QVariant& pair : v.toList()) {
        if (pair.metaType().id() != QMetaType::QVariantList || pair.toList().size() != 2) {
            return false;
        }
    }
    return true;
}

// The values of a group statement: the audit values of a group update as items 1 to
// 3, and an optional last item of [name, value] pairs for the main query's own
// parameters. A name given twice is refused, so no pair can replace an audit value.
ParamList groupStatementParams(const QVariantList& items) {
    // Item 0 is the statement itself. For {sql, "ANA", t, "M", [[":P1", 5]]} rest has four items;
    // the last is taken off as pairs, and the three left become the audit values. With fewer than
    // three left, no audit parameter is made from them.
    QVariantList rest = items.mid(1);
    QVariantList pairs;
    if (!rest.isEmpty() && isNamedValueList(rest.last())) {
        pairs = rest.takeLast().toList();
    }
    ParamList params;
    if (rest.size() >= 3) {
        params = {{QStringLiteral("PST_COD_USUA"), TFieldType::ftString, rest[0]},
                  {QStringLiteral("PDT_ACT_HORA"), TFieldType::ftDateTime, rest[1]},
                  {QStringLiteral("PST_ACT_ESTA"), TFieldType::ftString, rest[2]}};
    }
    for (const QVariant& pair : pairs) {
        const QVariantList nv = pair.toList();
        QString name = nv[0].toString().trimmed();
        // ":P1" and "P1" are one name, so the colon has to go before the duplicate check below.
        if (name.startsWith(u':')) {
            name.remove(0, 1);
        }
        if (name.isEmpty()) {
            throw serverError(QStringLiteral("Un parámetro de la instrucción no tiene nombre"));
        }
        for (const ParamValue& p : params) {
            if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
                throw serverError(
                    QStringLiteral("El parámetro %1 de la instrucción se repite").arg(name));
            }
        }
        params.append({name, TFieldType::ftUnknown, nv[1]});
    }
    return params;
}

const QString kNoProgramRights =
    QStringLiteral("El usuario no tiene permisos en el programa %1; no se guardan cambios");
const QString kAuditIsInsertOnly =
    QStringLiteral("Los registros de auditoría no se modifican ni se borran");

// The flags of the permission string, in the order of AS_PERMI.
constexpr int kEditRight = 0;
constexpr int kInsertRight = 1;
constexpr int kDeleteRight = 2;

// The one table the engine names for the result columns; nullptr when the columns
// come from several tables or none (the rows are then read-only).
const TableDef* tableOfColumns(const QStringList& columnTables) {
    // Empty names, as an expression column has, are skipped: {"GN_NOTAS", "", "gn_notas"} gives
    // GN_NOTAS, while two different names give nullptr. findTable can still answer nullptr for a
    // table outside the schema.
    QString table;
    for (const QString& t : columnTables) {
        if (t.isEmpty()) {
            continue;
        }
        if (!table.isEmpty() && table.compare(t, Qt::CaseInsensitive) != 0) {
            return nullptr;
        }
        table = t;
    }
    return table.isEmpty() ? nullptr : findTable(table);
}
} // namespace

InProcessAppServer::InProcessAppServer(const DatabaseSettings& settings,
                                       std::unique_ptr<Engine> engine)
    : m_settings(settings), m_engine(std::move(engine)),
      m_connectionName(QStringLiteral("tarvik-appserver-%1").arg(++g_connectionSerial)) {
    m_db = m_engine->open(m_settings, m_connectionName, Engine::OpenMode::Existing);
    int version = 0;
    // The destructor does not run when a constructor throws, so both failure paths close and
    // unregister the connection themselves. m_db is emptied first because removeDatabase expects
    // that no QSqlDatabase still refers to the name.
    try {
        version = SchemaManager(m_db, *m_engine).version();
    } catch (...) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw;
    }
    if (version == 0) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw serverError(QStringLiteral("La base de datos no tiene el esquema del servidor de "
                                         "aplicaciones; ejecute \"tarvik-appserver init\""));
    }
    m_cancel = m_engine->canceller(m_db);
}

// Meant to be called from another thread while a call is running. The mutex keeps both functions
// from being replaced or cleared while they are in use, and an empty one is skipped. Work that
// holds m_clientCancelMutex for long would delay a cancel.
void InProcessAppServer::cancelCall() {
    // The client's statements run on the client session's own connections.
    const std::lock_guard lock(m_clientCancelMutex);
    if (m_cancel) {
        m_cancel();
    }
    if (m_clientCancel) {
        m_clientCancel();
    }
}

InProcessAppServer::~InProcessAppServer() {
    {
        // Cleared under the lock before m_client goes, so a cancelCall arriving now cannot reach a
        // client session that is being destroyed. The block ends the lock before the slower
        // teardown.
        const std::lock_guard lock(m_clientCancelMutex);
        m_clientCancel = {};
    }
    // The order matters: the client session was opened beside the server's connection, so it ends
    // first, and m_db must be emptied before its name is removed.
    m_client.reset();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void InProcessAppServer::requireLogin() const {
    if (!m_loggedIn) {
        throw serverError(QStringLiteral("Debe iniciar sesión antes de usar el servidor"));
    }
}

DataPacket InProcessAppServer::AS_GetRecords(const QString& provider, const QString& commandText,
                                             const ParamList& params) {
    requireLogin();
    const ProviderDef* def = findProvider(provider);
    if (def == nullptr) {
        throw serverError(QStringLiteral("Proveedor desconocido: %1").arg(provider));
    }
    // A blank command falls back to the provider's own statement. A provider without one needs the
    // client to send the text, and the check below refuses the call otherwise.
    const QString text = commandText.trimmed().isEmpty() ? def->defaultCommand : commandText;
    if (text.trimmed().isEmpty()) {
        throw serverError(
            QStringLiteral("El proveedor %1 no recibió la instrucción a consultar").arg(def->name));
    }
    // The words only help to type expression columns; what may be read and written
    // is decided by the engine.
    const QStringList words = sqlWords(text);
    const QList<const TableDef*> named = tablesNamedIn(words);
    const QString failure = QStringLiteral("Error al consultar el proveedor %1").arg(def->name);
    // The session's previous result is the client's now.
    m_resultLease.release();
    DataPacket packet;
    try {
        // The callback runs while the query is still open and fills packet by reference, so the
        // rows are copied out before read returns. A provider bound to a table uses that
        // definition; a generic one depends on the table the engine names for the columns.
        m_client->read(
            parseParameters(text), params, failure, text,
            [&](QSqlQuery& query, const QStringList& columnTables, EngineRows* engineRows) {
                const TableDef* target =
                    def->table.isEmpty() ? tableOfColumns(columnTables) : findTable(def->table);
                RecordFetcher fetcher(target, named);
                fetcher.setLimits({m_settings.maxResultRows, m_settings.maxResultBytes,
                                   &m_resultLease, m_settings.maxResultsTotalBytes});
                packet = fetcher.fetch(query, failure, text, columnTables, engineRows);
            });
    } catch (...) {
        // A failed read hands no packet to the client, so the lease must not go on counting a
        // result nobody holds.
        m_resultLease.release();
        throw;
    }
    MailboxPassword(m_settings.mailboxKey).revealOwn(packet, m_user, namesMailboxPassword(words));
    return packet;
}

const TableDef* InProcessAppServer::deltaTable(const ProviderDef& def, const Delta& delta) const {
    // A provider of one table takes deltas for that table only; the generic ones for
    // the table the packet was read from, which the delta names.
    const QString name =
        delta.tableName.trimmed().isEmpty() ? def.table : delta.tableName.trimmed();
    const TableDef* table = name.isEmpty() ? nullptr : findTable(name);
    if (table == nullptr) {
        throw serverError(QStringLiteral("Los cambios no indican una tabla que el proveedor %1 "
                                         "pueda actualizar")
                              .arg(def.name));
    }
    // The delta may name a table even for a provider bound to one, so the two are compared here.
    // Were the name in the delta simply trusted, a bound provider could write elsewhere.
    if (!def.table.isEmpty() && def.table.compare(table->name, Qt::CaseInsensitive) != 0) {
        throw serverError(
            QStringLiteral("El proveedor %1 solo actualiza la tabla %2").arg(def.name, def.table));
    }
    if (!isClientWritable(table->name)) {
        throw serverError(QStringLiteral("La tabla %1 es del servidor; los clientes no la "
                                         "modifican")
                              .arg(table->name));
    }
    // The key must list the same columns in the same order, apart from case: for a key (A, B), a
    // delta with (B, A) or (A) is refused. A delta that names no key is accepted, and the table's
    // definition is used.
    if (!delta.keyFields.isEmpty()) {
        bool same = delta.keyFields.size() == table->primaryKey.size();
        for (qsizetype i = 0; same && i < delta.keyFields.size(); ++i) {
            same = delta.keyFields[i].compare(table->primaryKey[i], Qt::CaseInsensitive) == 0;
        }
        if (!same) {
            throw serverError(
                QStringLiteral("La clave de los cambios no es la de la tabla %1").arg(table->name));
        }
    }
    for (const FieldInfo& f : delta.fields) {
        // Expression columns travel read-only and without provider flags.
        const bool expression = f.readOnly && f.providerFlags == 0;
        if (!expression && table->column(f.name) == nullptr) {
            throw serverError(
                QStringLiteral("La tabla %1 no tiene la columna %2").arg(table->name, f.name));
        }
    }
    return table;
}

// The rights string holds one letter per flag: "SNS" allows editing and deleting but not
// inserting. A string too short for the flag gives an empty piece, which counts as no right.
bool InProcessAppServer::hasRight(int flag) const {
    return m_rights.mid(flag, 1) == u"S";
}

// Runs before the resolver exists, so one refused row stops the whole delta with nothing written.
// The checks go from the program to the table and then to the rows; AS_ApplyUpdates relies on a
// plain return meaning that all of them passed.
void InProcessAppServer::checkRights(const TableDef& table, const Delta& delta) const {
    if (!m_hasRights) {
        throw serverError(kNoProgramRights.arg(m_program));
    }
    const QString program = programOfMainTable(table.name);
    if (!program.isEmpty() && program.compare(m_program, Qt::CaseInsensitive) != 0) {
        // Another program's rights say nothing about this table.
        throw serverError(QStringLiteral("La tabla %1 solo se modifica desde el programa %2")
                              .arg(table.name, program));
    }
    if (table.name == u"GN_LOGBO") {
        for (const DeltaRow& row : delta.rows) {
            if (row.kind != TUpdateKind::ukInsert) {
                throw serverError(kAuditIsInsertOnly);
            }
        }
    }
    if (table.name == u"GN_NOTAS") {
        // No one makes another user the owner of a note.
        qsizetype noteOwner = -1;
        for (qsizetype i = 0; i < delta.fields.size(); ++i) {
            if (delta.fields[i].name.compare(QLatin1String("USU_NOTA"), Qt::CaseInsensitive) == 0) {
                noteOwner = i;
            }
        }
        const qsizetype owner = noteOwner;
        for (const DeltaRow& row : delta.rows) {
            // Nothing to check when the delta does not carry the owner column, when the row is a
            // delete, or when the column is not flagged to be written in updates.
            if (owner < 0 || row.kind == TUpdateKind::ukDelete ||
                !(delta.fields[owner].providerFlags & pfInUpdate)) {
                continue;
            }
            const QVariant value = owner < row.newValues.size() ? row.newValues[owner] : QVariant();
            // An insert counts as writing the owner. A modified row goes by its changed flag or,
            // where the flags do not reach this column, by comparing new with old: "ANA" over
            // "ANA" is not a write. Missing values count as null, so short rows are not read past
            // their end.
            const bool written =
                row.kind == TUpdateKind::ukInsert ||
                (owner < row.changed.size()
                     ? bool(row.changed[owner])
                     : value != (owner < row.oldValues.size() ? row.oldValues[owner] : QVariant()));
            // A null owner passes, since it puts the note in nobody's name.
            if (written && !isNullValue(value) && !isNoteOwner(value, m_user)) {
                throw serverError(QStringLiteral("Una nota solo puede quedar a nombre del usuario "
                                                 "que la guarda"));
            }
        }
    }
    // The three flags speak of the program's main table alone. Changes to another table that got
    // this far are accepted without them.
    if (mainTableOf(m_program).compare(table.name, Qt::CaseInsensitive) != 0) {
        return;
    }
    for (const DeltaRow& row : delta.rows) {
        switch (row.kind) {
        case TUpdateKind::ukInsert:
            if (!hasRight(kInsertRight)) {
                throw serverError(QStringLiteral("Usuario No Tiene Permiso De Inserción"));
            }
            break;
        case TUpdateKind::ukDelete:
            if (!hasRight(kDeleteRight)) {
                throw serverError(QStringLiteral("Usuario No Tiene Permiso De Borrado"));
            }
            break;
        case TUpdateKind::ukModify:
            if (!hasRight(kEditRight)) {
                throw serverError(QStringLiteral("Usuario No Tiene Permiso De Modificación"));
            }
            break;
        }
    }
}

ApplyResult InProcessAppServer::AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                                int maxErrors) {
    requireLogin();
    const ProviderDef* def = findProvider(provider);
    if (def == nullptr) {
        throw serverError(QStringLiteral("Proveedor desconocido: %1").arg(provider));
    }
    // Tested after the provider lookup, so an unknown provider is an error even when there is
    // nothing to apply.
    if (delta.isEmpty()) {
        return {};
    }
    const TableDef* table = deltaTable(*def, delta);
    checkRights(*table, delta);
    if (m_engine->revive(m_db)) {
        // The database had ended the server's own session: the changes go on a new one.
        const std::lock_guard lock(m_clientCancelMutex);
        // The old function belonged to the session that ended, so a cancel through it would miss
        // the statements to come. It is replaced under the mutex because cancelCall may be reading
        // it.
        m_cancel = m_engine->canceller(m_db);
    }
    DeltaResolver resolver(m_db, *m_engine, *table);
    // The resolver gets its limits and stamps before apply: the session's companies, then the row
    // condition for tables that have one. For notes it is also told whether RMT_NOTA belongs to
    // the key.
    resolver.limitToCompanies(m_companies);
    const QString scope = rowScopeCondition(table->name, table->name, ownScope());
    if (!scope.isEmpty()) {
        resolver.limitToRows(scope, rowScopeRefusal(table->name),
                             isNoteKeyColumn(table->name, QStringLiteral("RMT_NOTA")));
    }
    // Who wrote a row and when is the server's to say.
    const QDateTime now = m_engine->serverNow(m_db);
    const QString user = m_user;
    // The clock was read once, so rows stamped from either list carry the same time. The lists
    // differ in the state letter, "A" or "M", and only the first has the LOG_ columns.
    resolver.stamp({{QStringLiteral("ACT_USUA"), user},
                    {QStringLiteral("ACT_HORA"), now},
                    {QStringLiteral("ACT_ESTA"), QStringLiteral("A")},
                    {QStringLiteral("LOG_USUA"), user},
                    {QStringLiteral("LOG_FECH"), now}},
                   {{QStringLiteral("ACT_USUA"), user},
                    {QStringLiteral("ACT_HORA"), now},
                    {QStringLiteral("ACT_ESTA"), QStringLiteral("M")}});
    return resolver.apply(delta, maxErrors);
}

// These values become part of SQL text and not bound parameters, hence sqlLiteral. User and
// program are trimmed and upper-cased, so the spelling given at login does not alter the
// condition.
RowScope InProcessAppServer::ownScope() const {
    return {sqlLiteral(m_user.trimmed().toUpper()),
            sqlLiteral(m_program.trimmed().toUpper()),
            QStringLiteral("GN_NOTAS"),
            {}};
}

QStringList InProcessAppServer::AS_GetProviderNames() {
    return providerNames();
}

void InProcessAppServer::Set_Appserver(QVariant& protocol, QVariant& computer) {
    m_protocol = protocol.toString();
    m_computer = computer.toString();
}

QDateTime InProcessAppServer::BuscarFechaServidor() {
    requireLogin();
    return m_engine->serverNow(m_db);
}

// The first item of sql is the statement and the rest its values. Refusals found here come back as
// status 1 with the reason in msg, while a missing login still throws. On success result takes
// what the client session's write returns.
int InProcessAppServer::EjecutarSQL(QVariant& sql, QVariant& result, QVariant& msg) {
    requireLogin();
    const QVariantList items = asList(sql);
    msg = QString();
    result = 0;
    QString statement = items.value(0).toString().trimmed();
    if (statement.isEmpty()) {
        msg = QStringLiteral("No se recibió la instrucción a ejecutar");
        return 1;
    }
    const QStringList words = sqlWords(statement);
    const QString keyword = words.value(0);
    // The group delete writes "DELETE table WHERE ...", which these engines only
    // accept with FROM.
    if (keyword == u"DELETE" && words.value(1) != u"FROM") {
        // The word itself, not a "delete" in a comment or a literal before it.
        const qsizetype at = indexOfSqlWord(statement, u"DELETE");
        // "DELETE GN_X WHERE A = 1" becomes "DELETE FROM GN_X WHERE A = 1"; 6 is the length of the
        // word DELETE. The list in words is not rebuilt and still describes the text as it
        // arrived.
        statement.insert(at + 6, QLatin1String(" FROM"));
    }
    if (keyword != u"DELETE" && keyword != u"UPDATE") {
        msg = QStringLiteral("Solo se ejecutan instrucciones DELETE y UPDATE");
        return 1;
    }
    if (!m_hasRights) {
        msg = kNoProgramRights.arg(m_program);
        return 1;
    }
    ParamList params;
    try {
        params = groupStatementParams(items);
    } catch (const EServerError& e) {
        msg = e.error().message;
        return 1;
    }
    // The audit values of a group update are the session's user and the server's time.
    for (ParamValue& p : params) {
        // Whatever the client sent under these two names is overwritten, so a group update cannot
        // be signed as another user or at another time. PST_ACT_ESTA stays as sent.
        if (p.name == u"PST_COD_USUA") {
            p.value = m_user;
        } else if (p.name == u"PDT_ACT_HORA") {
            p.value = m_engine->serverNow(m_db);
        }
    }
    const QString mainTable = mainTableOf(m_program);
    const auto onlyMainTable = [&] {
        return mainTable.isEmpty()
                   ? QStringLiteral("El programa %1 no tiene tabla principal; no ejecuta "
                                    "instrucciones de grupo")
                         .arg(m_program)
                   : QStringLiteral("Las instrucciones de grupo solo se ejecutan sobre la tabla %1 "
                                    "del programa")
                         .arg(mainTable);
    };
    // The named target says early what is refused; the engine's own reading of the
    // statement below is what holds.
    QString target = words.value(keyword == u"DELETE" && words.value(1) == u"FROM" ? 2 : 1);
    // For "DELETE FROM S.GN_X" the word taken is at 2, for "DELETE GN_X" and "UPDATE GN_X" at 1. A
    // qualifier is then dropped, leaving GN_X; with no point lastIndexOf gives -1, and mid(0)
    // keeps the whole word.
    target = target.mid(target.lastIndexOf(u'.') + 1);
    if (mainTable.isEmpty() || target.compare(mainTable, Qt::CaseInsensitive) != 0) {
        msg = onlyMainTable();
        return 1;
    }
    const ParsedStatement parsed = parseParameters(statement);
    // Each marker in the statement needs a value before anything is sent to the database. The
    // reverse is not required: a value whose name the statement does not use passes this check.
    for (const QString& name : parsed.names) {
        bool known = false;
        for (const ParamValue& p : params) {
            known = known || p.name.compare(name, Qt::CaseInsensitive) == 0;
        }
        if (!known) {
            msg = QStringLiteral("El parámetro %1 de la instrucción no tiene valor").arg(name);
            return 1;
        }
    }
    const QString failure = QStringLiteral("Error al ejecutar la instrucción");
    try {
        // The callback judges a write by the table and kind the client session reports, not by the
        // words of the statement. It refuses by throwing, and the catch below turns that into msg
        // and status 1.
        result = m_client->write(parsed, params, failure, statement, [&](const GroupWrite& w) {
            if (mainTable.isEmpty() || w.table.compare(mainTable, Qt::CaseInsensitive) != 0) {
                throw serverError(onlyMainTable());
            }
            if (w.kind == TUpdateKind::ukDelete && !hasRight(kDeleteRight)) {
                throw serverError(QStringLiteral("Usuario No Tiene Permiso De Borrado"));
            }
            if (w.kind == TUpdateKind::ukModify && !hasRight(kEditRight)) {
                throw serverError(
                    QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo"));
            }
        });
    } catch (const EServerError& e) {
        msg = e.error().engineMessage.isEmpty()
                  ? e.error().message
                  : QStringLiteral("%1: %2").arg(e.error().message, e.error().engineMessage);
        return 1;
    }
    return 0;
}

// The first item of params names the function and the rest are its arguments. The first item of
// output is the error text, empty when the function returned normally: ECO with 1 and 2 gives {"",
// 1, 2} and status 0.
int InProcessAppServer::Generic(QVariant& params, QVariant& output) {
    requireLogin();
    const QVariantList items = asList(params);
    const QString name = items.value(0).toString();
    const GenericFunction* function = findGenericFunction(name);
    if (function == nullptr) {
        output = QVariantList{QStringLiteral("Función remota desconocida: %1").arg(name)};
        return 1;
    }
    // Functions run on the server's own connection and not on the client session's, which is how
    // SiguienteNumeroNota can count notes that the session itself does not see.
    GenericContext context{m_db, m_user, m_company};
    QVariantList results;
    int status = 0;
    try {
        status = (*function)(context, items.mid(1), results);
    } catch (const Exception& e) {
        output = QVariantList{e.message()};
        return 1;
    }
    QVariantList out{QString()};
    // Appending a list to a QVariantList adds its items one by one, so the results follow the
    // error text directly and are not nested in a second list.
    out.append(results);
    output = out;
    return status;
}

void InProcessAppServer::ActualizarSalidas(QVariant& program) {
    requireLogin();
    QSqlQuery q(m_db);
    if (q.prepare(QStringLiteral(
            "INSERT INTO AS_SALID (COD_USUA, COD_PROG, FEC_SALI) VALUES (?, ?, ?)"))) {
        // User and time come from the session and the server; the program name is the one part
        // taken from the client.
        q.bindValue(0, m_user);
        q.bindValue(1, program.toString().trimmed());
        q.bindValue(2, m_engine->serverNow(m_db));
        q.exec(); // the exit record is informative; a failure changes nothing for the client
    }
}

// A missing row, a blank value and a failed query all give the fallback. A stored value comes back
// as trimmed text whatever type the fallback has, so the caller converts it.
QVariant InProcessAppServer::serverSetting(const QString& name, const QVariant& fallback) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (q.prepare(QStringLiteral("SELECT VAL_PARA FROM AS_PARAM WHERE NOM_PARA = ?"))) {
        q.bindValue(0, name);
        if (q.exec() && q.next() && !q.value(0).toString().trimmed().isEmpty()) {
            return q.value(0).toString().trimmed();
        }
    }
    return fallback;
}

// Both sides of the comparison are upper-cased, so "ana" finds the rows stored for "ANA".
QList<int> InProcessAppServer::companiesOf(const QString& user) {
    QList<int> codes;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COD_EMPR FROM GN_UEMPR WHERE UPPER(COD_USUA) = ? "
                             "ORDER BY COD_EMPR"));
    q.bindValue(0, user.toUpper());
    // Throwing keeps a failed read apart from a user without companies, for whom the list is
    // empty.
    if (!q.exec()) {
        throw serverError(QStringLiteral("No fue posible leer las empresas del usuario"),
                          engineText(q.lastError()), q.lastQuery());
    }
    while (q.next()) {
        codes.append(q.value(0).toInt());
    }
    return codes;
}

} // namespace tarvik::appserver
