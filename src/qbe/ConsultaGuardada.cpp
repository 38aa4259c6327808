/*
 * Rebuilds the condition of a saved query without showing the dialog. The stored expressions are
 * laid over the fields the button offers, AsignarSQL turns them into sql and parameters, and
 * stored conditions that match no offered field are added to the refusals.
 */
#include "ConsultaGuardada.h"

#include "AsignarSQL.h"
#include "ConsultasGuardadas.h"
#include "TQSDBQbe.h"

#include "platform/core/FormatSettings.h"

#include <algorithm>

namespace tarvik {

CondicionQbe CondicionConsultaGuardada(TQSDBQbe& boton, const QString& nombre) {
    boton.ensureInitialised();
    const ConsultasGuardadas store(boton.ownerClass());
    const ConsultasGuardadas::Contenido contenido = store.leer(nombre);
    const QString formato = boton.formatoFechaEfectivo();

    AsignarSQLData data;
    data.campos = boton.camposOfrecidos();
    // Yields one cell per field in the same order, so the row index pairs them.
    const QStringList cells = ExpresionesCargadas(contenido, data.campos, formato);
    for (int row = 0; row < int(data.campos.size()) && row < int(cells.size()); ++row) {
        data.campos[row].lStValoCampo = cells[row];
    }
    data.columnas = boton.columnasConsulta();
    data.clauswhere = boton.clausWhere();
    data.tabla = boton.prefijoTabla();
    // Must be the format given to ExpresionesCargadas, so that an unfilled date row is recognised
    // and skipped.
    data.formatoSesion = formato;
    data.formatoFecha = formato;
    data.separadorFecha = FormatSettings().DateSeparator;
    data.orden = contenido.orden;
    // Runs before the check below because it clears rechazos.
    AsignarSQL(data);
    // A condition on a field the form does not offer would be dropped, and the query
    // would run wider than it was saved.
    for (const auto& [key, value] : contenido.sql) {
        const bool offered =
            std::any_of(data.campos.begin(), data.campos.end(), [&key](const TArCampos& c) {
                return c.lStNombCampo.compare(key, Qt::CaseInsensitive) == 0;
            });
        if (!offered && !value.trimmed().isEmpty()) {
            data.rechazos.append(QStringLiteral("Campo «%1»: no es un campo de la forma").arg(key));
        }
    }
    return {data.sql, data.params, data.rechazos};
}

} // namespace tarvik
