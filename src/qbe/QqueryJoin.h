#pragma once

#include "platform/db/DataPacket.h"

#include <QStringList>
#include <array>

namespace tarvik {

namespace qbe {
class QbeParams;
}

// One filter of the dialog's second page: the label of its row, the column it
// compares and how it compares.
struct QbeFiltro {
    const char* etiqueta;
    const char* columna;
    enum class Forma : quint8 { Patron, Valor, Fecha } forma;
};

extern const std::array<QbeFiltro, 20> kFiltrosContrato; // compared on NM_CONTR
extern const std::array<QbeFiltro, 8> kFiltrosEmpleado;  // compared on BI_EMPLE
// The activity indicator letters, in the order they are listed.
inline constexpr char kIndicadores[] = "AIPJB";

// The company a query is restricted to: false for an empty code or "0". Throws
// Exception when the code is not made of digits.
bool restringeEmpresa(const QString& codEmpr);

// Appends to conditions the comparison of table.column with a value typed in a
// filter row: a pattern, a number or date, or an operator expression. An empty
// value adds nothing. Throws qbe::EQbeRefused for a value that cannot be read.
void AgregarCondicion(const QString& table, QStringList& conditions, const QString& column,
                      QbeFiltro::Forma forma, const QString& value, const QString& formatoFecha,
                      qbe::QbeParams& params);

// What the joined query is built from, and the result.
struct QqueryJoinData {
    QString sqlOrig;             // the form's initial command text
    QString tabEmpr;             // main-table reference: its alias, or its name
    QString codEmpr;             // company restriction, empty or "0" for none
    int tag = 0;                 // non-zero: sqlOrig has a WHERE clause of its own
    bool existeContrato = false; // the main table is kept per contract
    bool tieneCodEmpr = false;   // the dataset has a COD_EMPR field
    bool filtroContr = false;
    bool filtroEmple = false;
    std::array<QString, 20> contr;
    std::array<QString, 8> emple;
    QString indicador; // letters of kIndicadores
    QString formatoFecha;
    QString consulta; // the dialog's WHERE and ORDER BY text and its parameters
    ParamList consultaParams;

    QString commandText;
    ParamList params;
};

// One line per filter value that cannot be read, naming its row.
QStringList RevisarFiltros(const QqueryJoinData& data);

// The main table's rows whose employee (or employee and contract) passes the
// filters: one WHERE, every condition joined with " AND ", the initial WHERE clause
// kept as one more condition, the dialog's text last. Throws Exception listing the
// filter values that cannot be read.
void QqueryJoin(QqueryJoinData& data);

} // namespace tarvik
