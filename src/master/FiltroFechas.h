#pragma once

#include <QString>

namespace tarvik {

// The company query cut where the audit-date filter or a saved query puts its own
// clause: the prefix to keep and the clause as it must follow it.
struct PrefijoConsulta {
    QString prefijo;
    QString clausula;
};

// base: the company query ("... WHERE COD_EMPR = 1 AND 1=0"); alias: the main
// table's alias or empty; codigo: the company code as text; clausula: the new clause,
// beginning with "WHERE". A company query whose own conditions stand before the
// company restriction keeps them, and the clause continues them without its WHERE.
PrefijoConsulta CortarPrefijo(const QString& base, const QString& alias, const QString& codigo,
                              const QString& clausula);

// The WHERE and ORDER BY of the audit-date filter; without company (all companies)
// the clause has no company condition.
QString ClausulaFiltroFechas(const QString& alias, bool conEmpresa);
QString OrdenFiltroFechas(const QString& alias);

} // namespace tarvik
