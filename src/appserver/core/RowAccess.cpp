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

QString rowScopeCondition(const QString& table, const QString& row, const RowScope& scope) {
    const QString name = table.trimmed().toUpper();
    if (name == u"GN_NOTAS") {
        return noteCondition(row, scope);
    }
    if (name == u"GN_NFILE" || name == u"GN_CONOT") {
        // Its note must exist and be the session's; names that differ only by
        // trailing blanks all count as that note.
        const QString sameNote =
            QStringLiteral("RTRIM(N.FOR_NOTA) = RTRIM(%1.FOR_NOTA) AND N.RMT_NOTA = %1.RMT_NOTA")
                .arg(row);
        return QStringLiteral("(EXISTS (SELECT 1 FROM %1 N WHERE %2) AND NOT EXISTS (SELECT 1 "
                              "FROM %1 N WHERE %2 AND NOT %3))")
            .arg(scope.notesTable, sameNote, noteCondition(QStringLiteral("N"), scope));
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
