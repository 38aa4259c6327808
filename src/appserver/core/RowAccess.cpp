#include "RowAccess.h"

namespace tarvik::appserver {

namespace {
// A note is the session's when it is generic, or a user note of its user.
QString noteCondition(const QString& note, const RowScope& scope) {
    return QStringLiteral("(COALESCE(UPPER(%1.TIP_ALER), '') <> 'U' OR "
                          "UPPER(RTRIM(%1.USU_NOTA)) = %2)")
        .arg(note, scope.user);
}
} // namespace

QString noteOfRowCondition(const QString& forNota, const QString& rmtNota, const RowScope& scope) {
    // Its note must exist and be the session's; names that differ only by case or
    // trailing blanks all count as that note, as the notes form finds them (and as
    // they share their attachments and mail details).
    const QString sameNote =
        QStringLiteral("UPPER(RTRIM(N.FOR_NOTA)) = UPPER(RTRIM(%1)) AND N.RMT_NOTA = %2")
            .arg(forNota, rmtNota);
    return QStringLiteral("(EXISTS (SELECT 1 FROM %1 N WHERE %2) AND NOT EXISTS (SELECT 1 FROM "
                          "%1 N WHERE %2 AND CASE WHEN %3 THEN 0 ELSE 1 END = 1))")
        .arg(scope.notesTable, sameNote, noteCondition(QStringLiteral("N"), scope));
}

bool isNoteKeyColumn(const QString& table, const QString& column) {
    return table.compare(QLatin1String("GN_NOTAS"), Qt::CaseInsensitive) == 0 &&
           (column.compare(QLatin1String("FOR_NOTA"), Qt::CaseInsensitive) == 0 ||
            column.compare(QLatin1String("RMT_NOTA"), Qt::CaseInsensitive) == 0);
}

QString rowScopeCondition(const QString& table, const QString& row, const RowScope& scope) {
    const QString name = table.trimmed().toUpper();
    // A note is the session's when every note of its name and number is: a note
    // named like another user's private one (in other case) is not.
    if (name == u"GN_NOTAS" || name == u"GN_NFILE" || name == u"GN_CONOT") {
        const QString forNota = row + QLatin1String(".FOR_NOTA");
        const QString rmtNota = row + QLatin1String(".RMT_NOTA");
        return scope.noteFunction.isEmpty()
                   ? noteOfRowCondition(forNota, rmtNota, scope)
                   : QStringLiteral("%1(%2, %3)").arg(scope.noteFunction, forNota, rmtNota);
    }
    if (name == u"GN_CWORD") {
        return QStringLiteral("UPPER(RTRIM(%1.FOR_CWOR)) = %2").arg(row, scope.program);
    }
    if (name == u"GN_DREPO") {
        return QStringLiteral("UPPER(RTRIM(%1.FOR_DREP)) = %2").arg(row, scope.program);
    }
    return {};
}

QString rowScopeRefusal(const QString& table) {
    const QString name = table.trimmed().toUpper();
    if (name == u"GN_CWORD") {
        return QStringLiteral("La combinación de Word no es del programa de la sesión");
    }
    if (name == u"GN_DREPO") {
        return QStringLiteral("El reporte no es del programa de la sesión");
    }
    if (name == u"GN_NFILE" || name == u"GN_CONOT") {
        return QStringLiteral("La nota del registro no existe o es de otro usuario");
    }
    return QStringLiteral("La nota es de otro usuario");
}

bool isNoteOwner(const QVariant& owner, const QString& user) {
    return !user.trimmed().isEmpty() &&
           owner.toString().trimmed().compare(user.trimmed(), Qt::CaseInsensitive) == 0;
}

QString sqlLiteral(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

} // namespace tarvik::appserver
