/*
 * Compares the version stored in the database with the one the catalog stands for and runs the
 * steps between them. upgrade() is the entry: it makes sure the version table exists, then each
 * step creates or completes tables through ensureTable and records its number. Failed statements
 * surface as EServerError from exec, which ends the upgrade at that step.
 */
#include "SchemaManager.h"

#include "platform/db/IAppServer.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace tarvik::appserver {

namespace {
const QString kVersionTable = QStringLiteral("AS_VERSI");
}

// Keeps references, so the connection and the engine must outlive this object.
SchemaManager::SchemaManager(QSqlDatabase& db, const Engine& engine) : m_db(db), m_engine(engine) {}

void SchemaManager::exec(const QString& sql) {
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        throw EServerError({QStringLiteral("No fue posible actualizar el esquema de la base de "
                                           "datos"),
                            engineText(q.lastError()), sql});
    }
}

// Asks the database anew each time, so tables created earlier in the same run are seen. Case is
// ignored because engines differ in how they fold unquoted names.
bool SchemaManager::hasTable(const QString& name) {
    const QStringList tables = m_db.tables(QSql::Tables);
    for (const QString& t : tables) {
        if (t.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

int SchemaManager::version() {
    if (!hasTable(kVersionTable)) {
        return 0;
    }
    QSqlQuery q(m_db);
    // On an empty table MAX gives null, which toInt turns into 0, so a run that stopped right
    // after creating the table starts again at step 1.
    if (!q.exec(QStringLiteral("SELECT MAX(VER_SCHE) FROM %1").arg(kVersionTable)) || !q.next()) {
        throw EServerError({QStringLiteral("No fue posible leer la versión del esquema"),
                            engineText(q.lastError()), q.lastQuery()});
    }
    return q.value(0).toInt();
}

// Leaves a single row. The two statements belong inside the caller's transaction, or a failure
// between them would lose the version.
void SchemaManager::setVersion(int version) {
    exec(QStringLiteral("DELETE FROM %1").arg(kVersionTable));
    exec(QStringLiteral("INSERT INTO %1 (VER_SCHE) VALUES (%2)").arg(kVersionTable).arg(version));
}

void SchemaManager::ensureTable(const TableDef& table) {
    if (hasTable(table.name)) {
        ensureColumns(table);
        return;
    }
    QStringList parts;
    for (const ColumnDef& c : table.columns) {
        QString part = c.name + u' ' + m_engine.columnType(c);
        // Key columns get NOT NULL explicitly because SQLite otherwise accepts nulls in most
        // primary keys.
        if (c.required || table.primaryKey.contains(c.name)) {
            part += QLatin1String(" NOT NULL");
        }
        parts.append(part);
    }
    if (!table.primaryKey.isEmpty()) {
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(u',')));
    }
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QLatin1String(", "))));
}

void SchemaManager::ensureColumns(const TableDef& table) {
    // PostgreSQL stores unquoted names in lower case, so that spelling is tried first and the
    // catalog's own second.
    const QSqlRecord existing = m_db.record(table.name.toLower()).isEmpty()
                                    ? m_db.record(table.name)
                                    : m_db.record(table.name.toLower());
    for (const ColumnDef& c : table.columns) {
        bool present = false;
        for (int i = 0; i < existing.count() && !present; ++i) {
            present = existing.fieldName(i).compare(c.name, Qt::CaseInsensitive) == 0;
        }
        if (!present) {
            // Added columns take no NOT NULL: existing rows have no value for them.
            exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                     .arg(table.name, c.name, m_engine.columnType(c)));
        }
    }
}

void SchemaManager::upgrade() {
    if (!hasTable(kVersionTable)) {
        exec(QStringLiteral("CREATE TABLE %1 (VER_SCHE INTEGER NOT NULL)").arg(kVersionTable));
    }
    // Step n brings version n-1 to n. Version 1 is the catalog's tables; later steps
    // that change a table amend the catalog and add their own step here.
    for (int v = version() + 1; v <= latestSchemaVersion(); ++v) {
        // The tables and the new version commit together. With version 1 stored and 1 the latest,
        // the loop would start at 2 and does nothing.
        Transaction transaction(m_db);
        if (v == 1) {
            for (const TableDef& t : schemaTables()) {
                ensureTable(t);
            }
        }
        setVersion(v);
        transaction.commit(QStringLiteral("No fue posible confirmar la actualización del esquema"));
    }
}

} // namespace tarvik::appserver
