#pragma once

#include <QString>
#include <QVariant>

namespace tarvik::appserver {

// Who may read and change which rows of the tables clients write, beyond the
// companies and the program's rights: a user note ("U") with its attachments and
// mail details belongs to its owner alone, generic notes to every user of the form,
// and Word merges and user reports to the program they were saved under. Written
// once as SQL so that every engine enforces on client reads exactly what the server
// enforces on deltas.
struct RowScope {
    // SQL expressions giving the session's user code and program, upper-cased.
    QString user;
    QString program;
    // How GN_NOTAS is named from inside the condition.
    QString notesTable = QStringLiteral("GN_NOTAS");
    // When set, the function (form, number) that tells whether a note is the
    // session's, used by the conditions of its attachments and mail details.
    QString noteFunction;
};

// Whether the note (FOR_NOTA, RMT_NOTA given as SQL expressions) exists and is the
// session's.
QString noteOfRowCondition(const QString& forNota, const QString& rmtNota, const RowScope& scope);

// The columns of a note every user of the form reads, whoever owns it: its form and
// number, so that each numbers its notes past everyone's. The rest of a note that is
// not the session's reads as null.
bool isNoteKeyColumn(const QString& table, const QString& column);

// The condition a row of `table` (named `row` in the statement) must meet to be the
// session's; empty when every row within the companies is. Client reads of GN_NOTAS
// apply it to the columns but the key (isNoteKeyColumn), the other tables to the rows.
QString rowScopeCondition(const QString& table, const QString& row, const RowScope& scope);

// Why a row outside the scope was refused, in the system's words.
QString rowScopeRefusal(const QString& table);

// True when the stored owner of a note (USU_NOTA) is `user`. A note's owner may only
// ever be set to the session's own user.
bool isNoteOwner(const QVariant& owner, const QString& user);

// A text as an SQL string literal.
QString sqlLiteral(const QString& text);

} // namespace tarvik::appserver
