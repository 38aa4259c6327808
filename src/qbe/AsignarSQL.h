#pragma once

#include "TArCampos.h"

#include "platform/db/DataPacket.h"

#include <QStringList>

namespace tarvik {

// What the WHERE and ORDER BY builder reads and what it hands back.
struct AsignarSQLData {
    // In. Each entry's lStValoCampo is the text of its row's expression cell.
    TArCamposList campos;
    // Every column of the main query an expression may name besides the rows' own,
    // hidden ones included; empty: the rows' columns only.
    TArCamposList columnas;
    int clauswhere = 0;    // 1: the first condition opens with " where ", else " and "
    QString tabla;         // qualifies column references without a point
    QString formatoSesion; // placeholder shown in an empty date row
    QString formatoFecha;  // the format dates are typed in
    QChar separadorFecha = u'/';
    QStringList orden; // ordering entries: "CAMPO - ASC", "CAMPO - DESC"

    // Out.
    QString sql;      // appended to the command text as it is
    ParamList params; // the values its ":QBE" markers stand for
    // One line per row or ordering entry that was not applied, and why.
    QStringList rechazos;
};

// Builds sql and params from the rows' expressions and the ordering. Values the user
// typed reach the database only as parameters (or as numbers checked to be
// numbers); a row that cannot be read adds nothing and is listed in rechazos.
void AsignarSQL(AsignarSQLData& data);

namespace qbe {
// The prefix of column references without a point: the main-table reference and a
// point when the fields name an employee and the main query is a single table.
QString prefijoTabla(const QString& tabla, const TArCamposList& campos);
} // namespace qbe

} // namespace tarvik
