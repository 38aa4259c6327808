#pragma once

#include <QString>
#include <functional>

namespace tarvik {

class TDataSet;
class TQsListCodigo;

// Moves the selected entries (or all) of one field list to the end of another, label
// and field name together, in list order. An entry whose field name descarta accepts
// is taken out without reaching the other list.
void MoverCampos(TQsListCodigo& origen, TQsListCodigo& destino, bool todos,
                 const std::function<bool(const QString& campo)>& descarta = {});

// Fills a list of available fields from a dataset in field order: field name to
// Codigos, display label to Items. CAS_CONT is never offered, nor, to users who are not
// auditors, COD_EMPR and the three audit columns; hidden fields only when asked.
void LlenarCamposDisponibles(TQsListCodigo& lista, const TDataSet& dataSet, bool auditor,
                             bool incluirOcultos);

} // namespace tarvik
