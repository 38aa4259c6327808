#include "ConsultaGuardada.h"

#include "AsignarSQL.h"
#include "ConsultasGuardadas.h"
#include "TQSDBQbe.h"

#include "platform/core/FormatSettings.h"

namespace tarvik {

CondicionQbe CondicionConsultaGuardada(TQSDBQbe& boton, const QString& nombre) {
    boton.ensureInitialised();
    const ConsultasGuardadas store(boton.ownerClass());
    const ConsultasGuardadas::Contenido contenido = store.load(nombre);
    const QString formato = boton.formatoFechaEfectivo();

    AsignarSQLData data;
    data.campos = boton.camposOfrecidos();
    const QStringList cells = ExpresionesCargadas(contenido, data.campos, formato);
    for (int row = 0; row < int(data.campos.size()) && row < int(cells.size()); ++row) {
        data.campos[row].lStValoCampo = cells[row];
    }
    data.columnas = boton.columnasConsulta();
    data.clauswhere = boton.clausWhere();
    data.tabla = boton.prefijoTabla();
    data.formatoSesion = formato;
    data.formatoFecha = formato;
    data.separadorFecha = FormatSettings().DateSeparator;
    data.orden = contenido.orden;
    AsignarSQL(data);
    return {data.sql, data.params, data.rechazos};
}

} // namespace tarvik
