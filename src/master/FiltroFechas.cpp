/*
 * Builds the WHERE and ORDER BY text of the audit-date filter and finds where a company query has
 * to be cut so that a new clause can follow it. CortarPrefijo works on the text alone: it looks
 * for the company restriction after WHERE and hands back prefix and clause for the caller to join.
 * Dates stay as bind parameters, with the start included and the end excluded.
 */
#include "FiltroFechas.h"

#include "master/SentenciasGrupo.h"

namespace tarvik {

namespace {
QString column(const QString& alias, const char* name) {
    return alias.isEmpty() ? QString::fromLatin1(name) : alias + u'.' + QLatin1String(name);
}
} // namespace

PrefijoConsulta CortarPrefijo(const QString& base, const QString& alias, const QString& codigo,
                              const QString& clausula) {
    const qsizetype where = SentenciasGrupo::buscarPalabra(base, QStringLiteral("WHERE"));
    if (where < 0) {
        return {base, clausula};
    }
    const QString restriction =
        (column(alias, "COD_EMPR") + QStringLiteral(" = ") + codigo).toUpper();
    QString rest = base.mid(where + 5);
    rest.replace(u'=' + codigo, QStringLiteral("= ") + codigo);
    if (rest.trimmed().toUpper().startsWith(restriction)) {
        return {base.left(where), clausula};
    }
    // With "... WHERE A = 2 AND COD_EMPR = 1" the prefix keeps "WHERE A = 2 AND " and the clause
    // goes on without its own WHERE, since a second one would break the SQL.
    const qsizetype at = base.toUpper().indexOf(restriction, where);
    if (at < 0) {
        // No company restriction to cut at (all companies): the company query's own
        // conditions give way to the new clause.
        return {base.left(where), clausula};
    }
    QString continued = clausula;
    const qsizetype own = SentenciasGrupo::buscarPalabra(continued, QStringLiteral("WHERE"));
    if (own >= 0) {
        continued.remove(own, 5);
    }
    return {base.left(at), continued.trimmed()};
}

QString ClausulaFiltroFechas(const QString& alias, bool conEmpresa) {
    QString clause = QStringLiteral("WHERE ");
    if (conEmpresa) {
        clause += column(alias, "COD_EMPR") + QStringLiteral(" = :P_COD_EMPR AND ");
    }
    return clause + column(alias, "ACT_HORA") + QStringLiteral(" >= :PDT_ACT_HORA_INIC AND ") +
           column(alias, "ACT_HORA") + QStringLiteral(" < :PDT_ACT_HORA_FINA");
}

QString OrdenFiltroFechas(const QString& alias) {
    return QStringLiteral("ORDER BY ") + column(alias, "ACT_HORA");
}

} // namespace tarvik
