#pragma once

#include "platform/db/DataPacket.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

class TParams;
struct TArregloCampos;

// The statements of the group delete and the group update, read off the main
// query's command text. Keywords count only as whole words outside quoted text, so a
// value or a column name that holds "WHERE" or "FROM" cannot move a clause.
namespace SentenciasGrupo {

// Position of the first keyword (a word or words such as "ORDER BY", any letter
// case) at or after from, outside quotes; -1 when there is none.
qsizetype buscarPalabra(const QString& text, const QString& keyword, qsizetype from = 0);

// The FROM list and the condition of a one-table query.
struct PartesConsulta {
    QString tablas;    // text between FROM and WHERE (or the end), trimmed
    QString tabla;     // the table name: the whole name before its alias
    QString alias;     // empty without one
    QString condicion; // "WHERE ..." up to ORDER BY, trimmed; empty without WHERE
};
PartesConsulta partes(const QString& commandText);

// True when the command text reads one table: no comma in its FROM list and no JOIN.
bool EsConsultaUnaTabla(const QString& commandText);

// Removes "alias." where it qualifies a column: not inside quoted text and not as
// the end of a longer name ("DATA." stays for the alias "A"). A condition holding a
// sub-query keeps every prefix.
QString quitarAlias(const QString& condition, const QString& alias);

// The two lines of the group delete: " DELETE " and the table with the condition.
// Throws "La consulta principal debe ser de una única tabla." and "La consulta
// principal no tiene condiciones.".
QStringList GenerarSqlBorrado(const QString& commandText);

// " set  CAMPO = value, ..." from the rows with a value and a type letter, or empty.
// Numbers are written as typed and text as quoted literals, each checked first
// (validarValor); a date is read in the session's date format and travels as the
// marker :PUPD_<CAMPO> with its value in params, so the column receives a date.
struct ClausulaSet {
    QString texto;
    ParamList params;
};
ClausulaSet BuildSetClause(const QList<TArregloCampos>& rows);
// "Update table set ..., ACT_USUA = :PST_COD_USUA, ... condition".
QString BuildUpdateStatement(const QString& commandText, const QString& setClause);

// The table a group statement writes, as the group log names it: type "D" for a
// delete, anything else for an update.
QString TablaDeSentencia(const QString& statement, const QString& type);

// The main query's parameters that the statement uses, with their values, for the
// server to bind.
ParamList parametrosUsados(const QString& statement, const TParams& params);

// An optional sign, digits and at most one decimal point, blanks around allowed.
bool esNumero(const QString& text);

// Empty when the row's value fits its column: a number for a number column (whole
// and in range for an integer one), at most the column's size of text, a date in
// the session's date format (a time of day may follow). Otherwise the refusal,
// naming the field.
QString validarValor(const TArregloCampos& row);
// A date, optionally followed by "hh:mm" or "hh:mm:ss", in the session's format.
std::optional<QDateTime> leerFecha(const QString& text);

// The statement as it ran: every marker outside quoted text that has a value in
// values is replaced by that value as an SQL literal, so that a reader of the group
// log sees which rows the statement took.
QString SentenciaConValores(const QString& statement, const ParamList& values);

} // namespace SentenciasGrupo

} // namespace tarvik
