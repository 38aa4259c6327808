/*
 * Recognises notes and their detail tables by name, and deletes a note's details or checks that
 * the note exists. Both statements share one condition, so the key passed in must hold the form
 * name and the number in keyColumns order.
 */
#include "NoteDetails.h"

#include "Engine.h"

#include <QSqlQuery>

namespace tarvik::appserver {

namespace {

// The form name as the server's row rules match a detail to its note: trimmed, in its
// own case, so a note never reaches the details of another one.
const QString kMatch = QStringLiteral("RTRIM(FOR_NOTA) = RTRIM(?) AND RMT_NOTA = ?");

// Values are bound by position. On false, the cause is in the query's lastError.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& key) {
    if (!q.prepare(sql)) {
        return false;
    }
    for (int i = 0; i < key.size(); ++i) {
        q.bindValue(i, key[i]);
    }
    return q.exec();
}

} // namespace

bool NoteDetails::isNote(const TableDef& table) {
    return table.name.compare(QLatin1String("GN_NOTAS"), Qt::CaseInsensitive) == 0;
}

bool NoteDetails::isDetail(const TableDef& table) {
    return table.name.compare(QLatin1String("GN_NFILE"), Qt::CaseInsensitive) == 0 ||
           table.name.compare(QLatin1String("GN_CONOT"), Qt::CaseInsensitive) == 0;
}

const QStringList& NoteDetails::keyColumns() {
    static const QStringList columns{QStringLiteral("FOR_NOTA"), QStringLiteral("RMT_NOTA")};
    return columns;
}

std::optional<QString> NoteDetails::deleteDetails(QSqlDatabase& db, const QVariantList& key) {
    for (const char* table : {"GN_NFILE", "GN_CONOT"}) {
        QSqlQuery q(db);
        // A table name cannot be a bound parameter, so it is inserted from the fixed list above.
        // The first failure ends the loop.
        if (!run(q, QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(table), kMatch),
                 key)) {
            return engineText(q.lastError());
        }
    }
    return std::nullopt;
}

bool NoteDetails::noteExists(QSqlDatabase& db, const QVariantList& key, QString& error) {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS WHERE ") + kMatch, key) ||
        !q.next()) {
        // False also means "no such note", in which case error is left untouched, so callers must
        // look at both.
        error = engineText(q.lastError());
        return false;
    }
    return q.value(0).toInt() > 0;
}

} // namespace tarvik::appserver
