#pragma once

#include "platform/db/DataPacket.h"

#include <QStringList>

namespace tarvik {

class TQSDBQbe;

// The conditions and ordering of one saved query, as the dialog builds them when the
// query is loaded and accepted.
struct CondicionQbe {
    QString sql;      // for TQSDBQbe::Qquery: begins with " where " or " and "
    ParamList params; // the values its ":QBE" markers stand for
    // One line per row or ordering entry that was not applied, naming it; a caller
    // should not run a query that leaves some out, it would be wider than saved.
    QStringList rechazos;
};

// Reads the saved query `nombre` of the button's form (its folder of saved queries)
// for the fields the button offers on its dataset, and builds its condition through
// the dialog's parser and binding. A file that cannot be found or read throws
// EInOutError; a row on a field the button does not offer is refused by name.
CondicionQbe CondicionConsultaGuardada(TQSDBQbe& boton, const QString& nombre);

} // namespace tarvik
