/*
 * Applies a client's delta to one table, row by row, and either commits it all or leaves the table
 * as it was. The limits and stamps are set first; apply then matches the delta's fields to columns
 * in m_columns, which the helpers below read by position, and passes each row to applyRow. A row's
 * problem comes back as a Failure value, with an empty optional meaning success, so later rows can
 * still be tried and reported. Checks on the values sent come before the statement, and checks
 * that need the stored row come after it, relying on the rollback to undo a refused write.
 */
#include "DeltaResolver.h"

#include "NoteDetails.h"

#include "platform/core/Exception.h"
#include "platform/db/IAppServer.h"

#include <QSqlQuery>

namespace tarvik::appserver {

namespace {
// Reported whenever an UPDATE or DELETE that should hit one row hits none.
const QString kStale = QStringLiteral("El registro fue modificado o borrado por otro usuario");

// Memo and blob columns stay out of every WHERE, so a change to one of them is written without
// comparing its old value.
bool comparable(const ColumnDef& c) {
    return c.type != TFieldType::ftMemo && c.type != TFieldType::ftBlob;
}

QString failureText(TUpdateKind kind, const QString& table) {
    switch (kind) {
    case TUpdateKind::ukInsert:
        return QStringLiteral("No fue posible insertar el registro en %1").arg(table);
    case TUpdateKind::ukDelete:
        return QStringLiteral("No fue posible borrar el registro de %1").arg(table);
    case TUpdateKind::ukModify:
        break;
    }
    // ukModify leaves the switch and ends here.
    return QStringLiteral("No fue posible modificar el registro de %1").arg(table);
}

// The term that finds a column still holding a value the client read; a time stamp is
// compared at the precision the client reads it with.
QString equalsReadValue(const Engine& engine, const ColumnDef& c) {
    // Either form must take exactly one bound value, because callers append one value for each
    // term they build.
    return c.type == TFieldType::ftDateTime ? engine.sameReadTimeStamp(c.name)
                                            : c.name + QLatin1String(" = ?");
}

// The condition on a row's company being one of these.
QString inCompanies(const QList<int>& companies) {
    QStringList codes;
    for (const int c : companies) {
        codes.append(QString::number(c));
    }
    // With companies 1 and 3 this gives kCompanyColumn IN (1,3). An empty list gives a condition
    // that no row meets, since an IN with nothing in its brackets is not standard SQL. The codes
    // are integers written into the text, so the term binds nothing and can be placed after bound
    // terms without shifting them.
    return codes.isEmpty() ? QStringLiteral("1 = 0")
                           : QStringLiteral("%1 IN (%2)").arg(kCompanyColumn, codes.join(u','));
}

QVariant valueAt(const QVariantList& values, qsizetype i) {
    // A row may carry fewer values than the delta has fields; the absent ones read as an empty
    // variant.
    return i < values.size() ? values[i] : QVariant();
}
} // namespace

// The database, engine and table are kept by reference and m_columns points into the table, so all
// three must outlive the resolver.
DeltaResolver::DeltaResolver(QSqlDatabase& db, const Engine& engine, const TableDef& table)
    : m_db(db), m_engine(engine), m_table(table) {}

void DeltaResolver::limitToCompanies(const QList<int>& companies) {
    // On a table without a company column m_companies stays unset, so the other methods can take a
    // set value to mean that the column exists. Unset means no limit; set but empty means no row
    // at all.
    if (hasCompanyColumn(m_table)) {
        m_companies = companies;
    }
}

// Checks the company a row is about to be given, not the one it has; locate takes care of the
// latter.
std::optional<DeltaResolver::Failure> DeltaResolver::checkCompany(const Delta& delta,
                                                                  const DeltaRow& row) const {
    // A delete writes no company, and its WHERE is already limited by locate.
    if (!m_companies || row.kind == TUpdateKind::ukDelete) {
        return std::nullopt;
    }
    const ColumnDef* company = m_table.column(kCompanyColumn);
    const qsizetype i = m_columns.indexOf(company);
    if (i < 0 || !(delta.fields[i].providerFlags & pfInUpdate)) {
        return std::nullopt; // not written: a modify keeps the row's own, an insert has none
    }
    // The new value counts for a modify too, so a row cannot be moved out of the session's
    // companies: with companies 1 and 2, a row sent with 3 is refused before any SQL runs.
    const QVariant value = toFieldValue(company->type, valueAt(row.newValues, i));
    if (isNullValue(value)) {
        return Failure{QStringLiteral("El registro de %1 no indica la empresa: indique una de las "
                                      "empresas de la sesión")
                           .arg(m_table.name),
                       {}};
    }
    if (!m_companies->contains(value.toInt())) {
        return Failure{QStringLiteral("La empresa %1 no está entre las empresas de la sesión")
                           .arg(value.toString()),
                       {}};
    }
    return std::nullopt;
}

// The condition is pasted into the SQL after an AND and nothing is bound for it. It must therefore
// hold no placeholders, and an OR at its top level needs its own parentheses.
void DeltaResolver::limitToRows(const QString& condition, const QString& refusal, bool keysShown) {
    m_scope = condition;
    m_scopeRefusal = refusal;
    m_scopeShowsKeys = keysShown;
}

// Replaces both earlier sets. Names the table does not have are dropped, and the rest are stored
// under the column's own name, which is what isStamped looks up. Values are converted once here,
// outside the try block of applyRow, so a bad stamp value does not become a row failure.
void DeltaResolver::stamp(const QVariantMap& onInsert, const QVariantMap& onModify) {
    m_stampInsert.clear();
    m_stampModify.clear();
    for (auto it = onInsert.begin(); it != onInsert.end(); ++it) {
        if (const ColumnDef* c = m_table.column(it.key())) {
            m_stampInsert.insert(c->name, toFieldValue(c->type, it.value()));
        }
    }
    for (auto it = onModify.begin(); it != onModify.end(); ++it) {
        if (const ColumnDef* c = m_table.column(it.key())) {
            m_stampModify.insert(c->name, toFieldValue(c->type, it.value()));
        }
    }
}

// A column stamped for one kind of change is closed to the client for both: one stamped only on
// insert is also skipped when a later modify tries to write it.
bool DeltaResolver::isStamped(const ColumnDef& column) const {
    return m_stampInsert.contains(column.name) || m_stampModify.contains(column.name);
}

// Runs after the write, because only the stored row can be tested against an SQL condition. It
// counts the rows that have the row's key and meet the scope. Without a primary key the row cannot
// be addressed again, so nothing is checked.
std::optional<DeltaResolver::Failure> DeltaResolver::checkScope(const Delta& delta,
                                                                const DeltaRow& row) {
    if (m_scope.isEmpty() || m_table.primaryKey.isEmpty()) {
        return std::nullopt;
    }
    // The row as it now stands, by its new key, must still be the session's.
    QStringList terms;
    QVariantList values;
    for (const QString& k : m_table.primaryKey) {
        const ColumnDef* c = m_table.column(k);
        const qsizetype i = m_columns.indexOf(c);
        if (i < 0) {
            return Failure{QStringLiteral("Falta el campo clave %1 de %2").arg(k, m_table.name),
                           {}};
        }
        const QVariant oldValue = toFieldValue(c->type, valueAt(row.oldValues, i));
        const QVariant newValue = toFieldValue(c->type, valueAt(row.newValues, i));
        // Decides which key value the row has now, by the same rule applyRow uses to choose the
        // columns of an UPDATE; the two must change together. A key modified from 7 to 9 is looked
        // up as 9, but if the field lacks pfInUpdate the 9 was never written and 7 still stands.
        const bool written =
            (delta.fields[i].providerFlags & pfInUpdate) &&
            (row.kind == TUpdateKind::ukInsert ||
             (i < row.changed.size() ? bool(row.changed[i]) : oldValue != newValue));
        const QVariant v = written ? newValue : oldValue;
        if (isNullValue(v)) {
            terms.append(c->name + QLatin1String(" IS NULL"));
        } else {
            terms.append(c->name + QLatin1String(" = ?"));
            values.append(v);
        }
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The three texts go in through one arg call, so a percent sign inside the scope is not taken
    // for another marker.
    bool ok = q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND %3")
                            .arg(m_table.name, terms.join(QLatin1String(" AND ")), m_scope));
    for (int i = 0; ok && i < values.size(); ++i) {
        q.bindValue(i, values[i]);
    }
    // If the check itself cannot run, the row counts as failed, so no row is kept without having
    // been tested.
    if (!ok || !q.exec() || !q.next()) {
        return Failure{failureText(row.kind, m_table.name), engineText(q.lastError())};
    }
    if (q.value(0).toInt() < 1) {
        return Failure{m_scopeRefusal, {}};
    }
    return std::nullopt;
}

// Must run after names and values are complete and before the INSERT is executed, since it may
// replace one of the values. It acts only when the session is limited by company, the key does not
// include the company and the last key column is an integer. For example, a new row numbered 7
// while 7 belongs to a hidden company, with 40 as the highest number, is stored as 41. A number
// held by a visible row is left alone and the INSERT fails as a duplicate.
std::optional<DeltaResolver::Failure> DeltaResolver::keepHiddenKeysHidden(QStringList& names,
                                                                          QVariantList& values) {
    // A key held by another company's row must not show through a refused insert: the
    // row takes the next free number instead.
    QStringList visible;
    if (m_companies) {
        visible.append(inCompanies(*m_companies));
    }
    // (The rows of another user or program keep to keys of their own form or program,
    // and notes show their keys to every user of the form.)
    if (visible.isEmpty() || m_table.primaryKey.isEmpty() ||
        m_table.primaryKey.contains(kCompanyColumn)) {
        return std::nullopt;
    }
    // Only the last key column is ever renumbered; the columns before it say within which group
    // the number counts.
    const ColumnDef* number = m_table.column(m_table.primaryKey.last());
    if (number->type != TFieldType::ftInteger && number->type != TFieldType::ftSmallint) {
        return std::nullopt;
    }
    QStringList key;
    QVariantList keyValues;
    qsizetype at = -1;
    for (const QString& k : m_table.primaryKey) {
        // names and values run in parallel, so the index found in one is valid in the other.
        const qsizetype i = names.indexOf(m_table.column(k)->name);
        if (i < 0 || isNullValue(values[i])) {
            // With part of the key absent or null there is no complete key to compare, so the
            // INSERT goes on unchanged.
            return std::nullopt;
        }
        key.append(k + QLatin1String(" = ?"));
        keyValues.append(values[i]);
        // The loop follows the key's order, so after it this is the position of the last key
        // column, the number.
        at = i;
    }
    // Runs a query that yields one value, binding only the first `bound` key values, so both
    // queries below can share keyValues. An empty result means the query failed, not that it
    // returned zero.
    const auto scalar = [&](const QString& sql, qsizetype bound) -> std::optional<QVariant> {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        bool ok = q.prepare(sql);
        for (int i = 0; ok && i < bound; ++i) {
            q.bindValue(i, keyValues[i]);
        }
        if (!ok || !q.exec() || !q.next()) {
            return std::nullopt;
        }
        return q.value(0);
    };
    // Counts rows with this key that the session cannot see. The CASE matters for a row whose
    // company is null: the IN is then unknown, which falls to ELSE and counts as hidden, whereas a
    // plain NOT would miss it.
    const std::optional<QVariant> hidden =
        scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND CASE WHEN %3 THEN 0 ELSE 1 "
                              "END = 1")
                   .arg(m_table.name, key.join(QLatin1String(" AND ")),
                        visible.join(QLatin1String(" AND "))),
               keyValues.size());
    if (!hidden) {
        return Failure{failureText(TUpdateKind::ukInsert, m_table.name), {}};
    }
    if (hidden->toInt() == 0) {
        return std::nullopt;
    }
    // Dropping the number's own term leaves the leading key columns, and key.size() then binds one
    // value fewer.
    key.removeLast();
    // The maximum is taken over hidden rows too; limited to visible ones, it could give a number
    // that is also taken.
    const std::optional<QVariant> next = scalar(
        QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2%3")
            .arg(number->name, m_table.name,
                 key.isEmpty() ? QString()
                               : QStringLiteral(" WHERE %1").arg(key.join(QLatin1String(" AND ")))),
        key.size());
    if (!next) {
        return Failure{failureText(TUpdateKind::ukInsert, m_table.name), {}};
    }
    values[at] = next->toLongLong();
    return std::nullopt;
}

bool DeltaResolver::exec(const QString& sql) {
    QSqlQuery q(m_db);
    return q.exec(sql);
}

// Returns row failures inside the result and throws only when the transaction as a whole is lost.
ApplyResult DeltaResolver::apply(const Delta& delta, int maxErrors) {
    m_columns.clear();
    for (const FieldInfo& f : delta.fields) {
        // A field that is no column still takes a place, as nullptr, so one index serves
        // delta.fields, m_columns and the values and changed flags of each row.
        m_columns.append(m_table.column(f.name));
    }
    ApplyResult result;
    // An empty delta opens no transaction.
    if (delta.isEmpty()) {
        return result;
    }
    // A row that throws leaves nothing of the delta behind.
    Transaction transaction(m_db);
    const bool savepoints = m_engine.needsSavepoints();
    for (int r = 0; r < delta.rows.size(); ++r) {
        const DeltaRow& row = delta.rows[r];
        // On engines that need it, each row gets its own savepoint, so that a failed statement or
        // a refused write is undone while the transaction stays usable for the rows after it.
        if (savepoints) {
            exec(QStringLiteral("SAVEPOINT tarvik_row"));
        }
        const std::optional<Failure> failure = applyRow(delta, row);
        if (savepoints) {
            exec(failure ? QStringLiteral("ROLLBACK TO SAVEPOINT tarvik_row")
                         : QStringLiteral("RELEASE SAVEPOINT tarvik_row"));
        }
        if (failure && !m_engine.transactionOpen(m_db)) {
            // The engine rolled everything back already; what follows must not commit
            // row by row.
            transaction.rollback();
            throw EServerError({QStringLiteral("Los cambios no se aplicaron: la base de datos "
                                               "interrumpió la transacción"),
                                failure->engineMessage,
                                {}});
        }
        // The remaining rows are still tried, only to report their errors as well; one failure is
        // enough to prevent the commit.
        if (failure) {
            ApplyError error;
            error.row = r;
            error.kind = row.kind;
            error.message = failure->message;
            error.engineMessage = failure->engineMessage;
            // Read after the rollback to the savepoint, so it does not show this row's own refused
            // write. A refused insert has no stored row to show.
            if (row.kind != TUpdateKind::ukInsert) {
                error.currentValues = currentValues(delta, row);
            }
            result.errors.append(error);
            // A negative maxErrors tries every row, 0 stops at the first error, and 2 stops at the
            // third.
            if (maxErrors >= 0 && result.errors.size() > maxErrors) {
                break;
            }
        }
    }
    result.errorCount = int(result.errors.size());
    // Without this commit the Transaction object undoes everything as it goes out of scope, even
    // when the errors stayed within maxErrors.
    if (result.ok()) {
        transaction.commit(QStringLiteral("No fue posible confirmar los cambios"));
    }
    return result;
}

// Builds the condition that finds the row as the client read it, with where.values in the order of
// the placeholders. It returns false with `problem` filled when the delta lacks the fields for it.
// A value that does not convert throws EConvertError, which both callers catch.
bool DeltaResolver::locate(const Delta& delta, const DeltaRow& row, Binding& where,
                           QString& problem) const {
    QStringList terms;
    auto addTerm = [&](const ColumnDef& c, const QVariant& raw) {
        const QVariant v = toFieldValue(c.type, raw);
        // In SQL a comparison with null is never true, so a null needs IS NULL and binds nothing.
        if (isNullValue(v)) {
            terms.append(c.name + QLatin1String(" IS NULL"));
        } else {
            terms.append(equalsReadValue(m_engine, c));
            where.values.append(v);
        }
    };
    if (!m_table.primaryKey.isEmpty()) {
        for (const QString& k : m_table.primaryKey) {
            const qsizetype i = m_columns.indexOf(m_table.column(k));
            if (i < 0) {
                problem = QStringLiteral("Falta el campo clave %1 de %2").arg(k, m_table.name);
                return false;
            }
            // The old value is used because the key itself may be among the changes.
            addTerm(*m_columns[i], valueAt(row.oldValues, i));
        }
    } else {
        // Without a primary key the row is known only by the values read, so two equal rows both
        // match; run refuses a statement that hits more than one.
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i] != nullptr && (delta.fields[i].providerFlags & pfInWhere) &&
                comparable(*m_columns[i])) {
                addTerm(*m_columns[i], valueAt(row.oldValues, i));
            }
        }
        // Tested before the company and scope terms are added: those alone would match every row
        // the session can see.
        if (terms.isEmpty()) {
            problem =
                QStringLiteral("No hay campos para localizar el registro en %1").arg(m_table.name);
            return false;
        }
    }
    if (m_companies) {
        // A row of another company is not found, as if it did not exist.
        terms.append(inCompanies(*m_companies));
    }
    if (!m_scope.isEmpty()) {
        // A row outside the session's scope is not found either.
        terms.append(m_scope);
    }
    where.sql = terms.join(QLatin1String(" AND "));
    return true;
}

// Each kind of change keeps its own order of checks and statements, and the first Failure ends the
// row. The statement's values must always be appended in the order of its placeholders.
std::optional<DeltaResolver::Failure> DeltaResolver::applyRow(const Delta& delta,
                                                              const DeltaRow& row) {
    Binding statement;
    // Values are converted at many points below; a failed conversion is turned into this row's
    // failure, so it does not end the whole apply.
    try {
        if (std::optional<Failure> refused = checkCompany(delta, row)) {
            return refused;
        }
        if (row.kind == TUpdateKind::ukInsert) {
            QStringList names;
            QStringList marks;
            for (qsizetype i = 0; i < m_columns.size(); ++i) {
                if (m_columns[i] == nullptr || !(delta.fields[i].providerFlags & pfInUpdate) ||
                    isStamped(*m_columns[i])) {
                    continue;
                }
                names.append(m_columns[i]->name);
                marks.append(QStringLiteral("?"));
                statement.values.append(
                    toFieldValue(m_columns[i]->type, valueAt(row.newValues, i)));
            }
            // Tested before the stamps are added, so a row with nothing from the client is not
            // inserted with stamps alone.
            if (names.isEmpty()) {
                return Failure{
                    QStringLiteral("El registro no tiene campos para %1").arg(m_table.name), {}};
            }
            for (auto it = m_stampInsert.begin(); it != m_stampInsert.end(); ++it) {
                names.append(it.key());
                marks.append(QStringLiteral("?"));
                statement.values.append(it.value());
            }
            if (std::optional<Failure> refused = keepHiddenKeysHidden(names, statement.values)) {
                return refused;
            }
            statement.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(m_table.name, names.join(QLatin1String(", ")),
                                     marks.join(QLatin1String(", ")));
            // The note must already be stored when its detail arrives; within one delta, earlier
            // rows are visible here because they share the transaction.
            if (std::optional<Failure> refused = checkNoteOfDetail(row)) {
                return refused;
            }
            // No row count is asked for: an INSERT of one row either adds it or fails.
            if (std::optional<Failure> failed = run(statement, row.kind, false)) {
                return failed;
            }
            if (std::optional<Failure> outOfScope = checkScope(delta, row)) {
                return outOfScope;
            }
            // Rows left under this number by a note deleted before the server kept
            // them together belong to no one: the new note does not inherit them.
            return deleteNoteDetails(row.newValues);
        }

        Binding where;
        QString problem;
        if (!locate(delta, row, where, problem)) {
            return Failure{problem, {}};
        }
        if (row.kind == TUpdateKind::ukDelete) {
            statement.sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table.name, where.sql);
            statement.values = where.values;
            std::optional<Failure> failed = run(statement, row.kind, true);
            // The details go only after the note's own DELETE has hit exactly one row, so a stale
            // delete leaves them alone. Both belong to one transaction, and a failure here also
            // brings the note back.
            return failed ? failed : deleteNoteDetails(row.oldValues);
        }

        // Only the columns the client changed are written; each must still hold the
        // value the client read.
        QStringList sets;
        QStringList guards;
        QVariantList guardValues;
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const ColumnDef* c = m_columns[i];
            if (c == nullptr || !(delta.fields[i].providerFlags & pfInUpdate) || isStamped(*c)) {
                continue;
            }
            const QVariant oldValue = toFieldValue(c->type, valueAt(row.oldValues, i));
            const QVariant newValue = toFieldValue(c->type, valueAt(row.newValues, i));
            // The client's own changed flag decides when it was sent; otherwise the two converted
            // values are compared.
            const bool changed =
                i < row.changed.size() ? bool(row.changed[i]) : oldValue != newValue;
            if (!changed) {
                continue;
            }
            sets.append(c->name + QLatin1String(" = ?"));
            statement.values.append(newValue);
            // Key columns need no guard because locate already compares their old values.
            if (comparable(*c) && !m_table.primaryKey.contains(c->name)) {
                if (isNullValue(oldValue)) {
                    guards.append(c->name + QLatin1String(" IS NULL"));
                } else {
                    guards.append(equalsReadValue(m_engine, *c));
                    guardValues.append(oldValue);
                }
            }
        }
        // Nothing changed counts as success, and returning before the stamps avoids an UPDATE that
        // would write only them.
        if (sets.isEmpty()) {
            return std::nullopt;
        }
        for (auto it = m_stampModify.begin(); it != m_stampModify.end(); ++it) {
            sets.append(it.key() + QLatin1String(" = ?"));
            statement.values.append(it.value());
        }
        guards.prepend(where.sql);
        statement.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(m_table.name, sets.join(QLatin1String(", ")),
                                 guards.join(QLatin1String(" AND ")));
        // Values follow the text: SET first, then the key, then the guards. Changing a column from
        // 5 to 8 in the row with key 3 gives SET X = ? WHERE K = ? AND X = ? with 8, 3, 5. If
        // another user has made it 6 meanwhile, no row matches and the change is reported as
        // stale.
        statement.values.append(where.values);
        statement.values.append(guardValues);
        if (std::optional<Failure> failed = run(statement, row.kind, true)) {
            return failed;
        }
        // A modify can change the columns the scope tests, so a row found inside it may now lie
        // outside.
        return checkScope(delta, row);
    } catch (const EConvertError& e) {
        // The conversion error's text takes the place of the engine's message, as the statement
        // was not the cause.
        return Failure{failureText(row.kind, m_table.name), e.message()};
    }
}

// Executes a prepared statement and turns the engine's error into a message for the user. With
// expectOneRow, hitting any number of rows other than one is a failure too.
std::optional<DeltaResolver::Failure> DeltaResolver::run(const Binding& statement, TUpdateKind kind,
                                                         bool expectOneRow) {
    QSqlQuery q(m_db);
    bool ok = q.prepare(statement.sql);
    for (int i = 0; ok && i < statement.values.size(); ++i) {
        q.bindValue(i, statement.values[i]);
    }
    ok = ok && q.exec();
    if (!ok) {
        const QSqlError error = q.lastError();
        QString message;
        switch (m_engine.classify(error)) {
        case Engine::ErrorKind::DuplicateKey:
            // The engine's own text is left out as well, since it could name the key or the row.
            if (m_companies || (!m_scope.isEmpty() && !m_scopeShowsKeys)) {
                // The key may be a row the session does not see: nothing may tell whose.
                return Failure{
                    QStringLiteral("No fue posible guardar el registro en %1").arg(m_table.name),
                    {}};
            }
            message =
                QStringLiteral("Ya existe un registro con la misma clave en %1").arg(m_table.name);
            break;
        case Engine::ErrorKind::MissingValue:
            message = QStringLiteral("Falta un valor obligatorio en %1").arg(m_table.name);
            break;
        case Engine::ErrorKind::Busy:
            message = busyText(m_table.name);
            break;
        case Engine::ErrorKind::Other:
            message = failureText(kind, m_table.name);
            break;
        }
        return Failure{message, engineText(error)};
    }
    if (expectOneRow) {
        const int affected = q.numRowsAffected();
        // The row may be gone, changed since it was read, or outside the session's companies or
        // scope. All of them get the same message, so a hidden row is not revealed.
        if (affected == 0) {
            return Failure{kStale, {}, true};
        }
        // The extra rows have already been written or deleted at this point; the rollback that
        // follows the failure restores them.
        if (affected > 1) {
            return Failure{QStringLiteral("Más de un registro de %1 coincide con el registro "
                                          "modificado")
                               .arg(m_table.name),
                           {}};
        }
    }
    return std::nullopt;
}

// Always returns one entry for each key column, empty when the delta has no such field, so callers
// can index the list without checking its length.
QVariantList DeltaResolver::noteKey(const QVariantList& values) const {
    QVariantList key;
    for (const QString& name : NoteDetails::keyColumns()) {
        const ColumnDef* c = m_table.column(name);
        const qsizetype i = m_columns.indexOf(c);
        key.append(i < 0 ? QVariant() : toFieldValue(c->type, valueAt(values, i)));
    }
    return key;
}

// Does nothing on tables that hold no notes, which lets applyRow call it for every insert and
// delete.
std::optional<DeltaResolver::Failure> DeltaResolver::deleteNoteDetails(const QVariantList& values) {
    if (!NoteDetails::isNote(m_table)) {
        return std::nullopt;
    }
    if (std::optional<QString> error = NoteDetails::deleteDetails(m_db, noteKey(values))) {
        return Failure{QStringLiteral("No fue posible borrar los archivos y detalles de correo de "
                                      "la nota"),
                       *error};
    }
    return std::nullopt;
}

std::optional<DeltaResolver::Failure> DeltaResolver::checkNoteOfDetail(const DeltaRow& row) {
    if (!NoteDetails::isDetail(m_table)) {
        return std::nullopt;
    }
    const QVariantList key = noteKey(row.newValues);
    QString error;
    // The null tests come first, so an incomplete key is refused without a query and with no
    // engine message. A lookup that fails is refused in the same way but carries its error.
    if (isNullValue(key[0]) || isNullValue(key[1]) || !NoteDetails::noteExists(m_db, key, error)) {
        return Failure{QStringLiteral("La nota %1 de la forma \"%2\" no está guardada: guarde la "
                                      "nota antes de adjuntarle archivos o detalles de correo")
                           .arg(key[1].toString(), key[0].toString().trimmed()),
                       error};
    }
    return std::nullopt;
}

// Reads the row as it is stored now, for the error report. It searches by locate alone, without
// the guards on changed columns, so a row modified by another user is still found by its key.
// Whatever goes wrong gives an empty list, so the original failure is still the one reported.
QVariantList DeltaResolver::currentValues(const Delta& delta, const DeltaRow& row) const {
    Binding where;
    QString problem;
    try {
        if (!locate(delta, row, where, problem)) {
            return {};
        }
    } catch (const EConvertError&) {
        return {};
    }
    QStringList names;
    for (const ColumnDef* c : m_columns) {
        // Selecting NULL for a field that is no column keeps the result's positions equal to the
        // delta's.
        names.append(c != nullptr ? c->name : QStringLiteral("NULL"));
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok = q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(names.join(QLatin1String(", ")), m_table.name, where.sql));
    for (int i = 0; ok && i < where.values.size(); ++i) {
        q.bindValue(i, where.values[i]);
    }
    if (!ok || !q.exec() || !q.next()) {
        return {};
    }
    QVariantList values;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        values.append(m_columns[i] != nullptr ? toFieldValue(m_columns[i]->type, q.value(int(i)))
                                              : QVariant());
    }
    return values;
}

} // namespace tarvik::appserver
