/*
 * Turns the choices of the query dialog into one SELECT on the main table. The form's own FROM
 * part is kept, NM_CONTR and BI_EMPLE are added to it when a filter needs them, and conditions
 * gather in lists before the text is joined. AgregarCondicion makes one typed value into a
 * condition and addFilters runs it over the rows of a filter table. QqueryJoin starts with a trial
 * run through refusals, so unreadable values are reported together before the SQL is put together.
 */
#include "QqueryJoin.h"

#include "Pcre2Regex.h"
#include "QbeExpression.h"
#include "platform/db/SqlScanner.h"

namespace tarvik {

using namespace qbe;
using Forma = QbeFiltro::Forma;

// Entry i is row i of the dialog's contract grid and compares contr[i], so the order must stay in
// step with the values. addFilters takes both arrays with one N: a new entry also needs the size
// raised in the declaration and in QqueryJoinData.
const std::array<QbeFiltro, 20> kFiltrosContrato = {{
    {"Cargo", "COD_CARG", Forma::Patron},
    {"Centro de Costo", "COD_CCOS", Forma::Valor},
    {"Centro de Trabajo", "COD_CENP", Forma::Valor},
    {"Area de Riesgo", "COD_AREA", Forma::Valor},
    {"Grupo de Prototipos", "COD_GPRO", Forma::Valor},
    {"Clase de Nómina", "COD_TNOM", Forma::Valor},
    {"Tipo de Contrato", "TIP_CONT", Forma::Patron},
    {"Tipo de Salario", "TIP_SALA", Forma::Patron},
    {"Forma de Pago", "FOR_PAGO", Forma::Patron},
    {"Arbol", "COD_ARBO", Forma::Valor},
    {"Identificador de Arbol", "IDE_ARBO", Forma::Patron},
    {"Código Nivel 1", "COD_NIV1", Forma::Valor},
    {"Código Nivel 2", "COD_NIV2", Forma::Valor},
    {"Código Nivel 3", "COD_NIV3", Forma::Valor},
    {"Código Nivel 4", "COD_NIV4", Forma::Valor},
    {"Código Nivel 5", "COD_NIV5", Forma::Valor},
    {"Código Nivel 6", "COD_NIV6", Forma::Valor},
    {"Código Nivel 7", "COD_NIV7", Forma::Valor},
    {"Dependencia", "RMT_NIVE", Forma::Valor},
    {"Fecha de Contrato", "FEC_INGR", Forma::Fecha},
}};

// Paired by index with emple in the same way as the contract table with contr.
const std::array<QbeFiltro, 8> kFiltrosEmpleado = {{
    {"Nombres", "NOM_EMPL", Forma::Patron},
    {"Apellidos", "APE_EMPL", Forma::Patron},
    {"Tipo de Documento", "TIP_DOCU", Forma::Patron},
    {"Código Interno", "COD_INTE", Forma::Patron},
    {"Sexo", "SEX_EMPL", Forma::Patron},
    {"Nacionalidad", "NAC_IONA", Forma::Patron},
    {"Fecha de Nacimiento", "FEC_NACI", Forma::Fecha},
    {"Estado Civil", "EST_CIVI", Forma::Patron},
}};

namespace {
const QString kContr = QStringLiteral("NM_CONTR");
const QString kEmple = QStringLiteral("BI_EMPLE");

// Blank text counts as no value, as in AgregarCondicion, so a filter switched on with blank rows
// does not pull its table into the query.
template <std::size_t N>
bool anyValue(const std::array<QString, N>& values) {
    return std::any_of(values.begin(), values.end(),
                       [](const QString& v) { return !v.trimmed().isEmpty(); });
}

// With refusals null the first refused value throws to the caller; with a list, the refusal
// becomes a line and the loop goes on, so one pass reports the bad rows together.
template <std::size_t N>
void addFilters(const QString& table, const std::array<QbeFiltro, N>& filters,
                const std::array<QString, N>& values, QStringList& conditions,
                const QString& formatoFecha, QbeParams& params, QStringList* refusals) {
    for (std::size_t i = 0; i < N; ++i) {
        try {
            AgregarCondicion(table, conditions, QString::fromLatin1(filters[i].columna),
                             filters[i].forma, values[i], formatoFecha, params);
        } catch (const EQbeRefused& e) {
            if (refusals == nullptr) {
                throw;
            }
            refusals->append(QStringLiteral("Filtro «%1»: %2")
                                 .arg(QString::fromUtf8(filters[i].etiqueta), e.message()));
        }
    }
}

// An indicator letter needs the contract table even with the contract filter off, because IND_ACTI
// is read from it.
bool contractPart(const QqueryJoinData& d) {
    return (d.filtroContr && anyValue(d.contr)) || !d.indicador.isEmpty();
}

bool employeePart(const QqueryJoinData& d) {
    return d.filtroEmple && anyValue(d.emple);
}

// The position of the keyword as one of the statement's own words, without regard to
// case; -1 when absent.
qsizetype keyword(const QString& text, const QString& word) {
    return indexOfSqlWord(text, word, 0, SqlDepth::TopLevel);
}

// How the FROM part refers to a table it names: its alias, or its name.
QString tableReference(const QString& from, const QString& table) {
    // "FROM NM_CONTR C" gives "C" and "FROM NM_CONTR AS C" too, while in "FROM NM_CONTR, BI_EMPLE"
    // the comma leaves the word empty and the table name is returned.
    const qsizetype at = keyword(from, table);
    if (at < 0) {
        return table;
    }
    qsizetype i = at + table.size();
    const auto word = [&]() {
        while (i < from.size() && from[i].isSpace()) {
            ++i;
        }
        const qsizetype start = i;
        while (i < from.size() && (from[i].isLetterOrNumber() || from[i] == u'_')) {
            ++i;
        }
        return from.mid(start, i - start);
    };
    QString alias = word();
    if (alias.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
        alias = word();
    }
    // These words can directly follow a table that has no alias; without the check "NM_CONTR
    // WHERE" would give "WHERE" as the alias.
    for (const char* reserved : {"WHERE", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "ON",
                                 "NATURAL", "GROUP", "ORDER"}) {
        if (alias.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) {
            return table;
        }
    }
    return alias.isEmpty() ? table : alias;
}

// A dry run: the conditions and parameters it builds are dropped and only the refusal lines are
// kept, so the plain table names will do here.
QStringList refusals(const QqueryJoinData& d) {
    QStringList lines;
    QStringList ignored;
    QbeParams params(QStringLiteral("QBEJ"));
    if (d.filtroContr) {
        addFilters(kContr, kFiltrosContrato, d.contr, ignored, d.formatoFecha, params, &lines);
    }
    if (d.filtroEmple) {
        addFilters(kEmple, kFiltrosEmpleado, d.emple, ignored, d.formatoFecha, params, &lines);
    }
    return lines;
}
} // namespace

// The code is later written into the SQL as text, not bound, so only the characters 0 to 9 pass. "
// 12 " restricts to company 12; "12A" throws.
bool restringeEmpresa(const QString& codEmpr) {
    const QString code = codEmpr.trimmed();
    if (code.isEmpty() || code == u"0") {
        return false;
    }
    for (const QChar c : code) {
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            throw Exception(QStringLiteral("Código de empresa no válido: «%1»").arg(code));
        }
    }
    return true;
}

void AgregarCondicion(const QString& table, QStringList& conditions, const QString& column,
                      QbeFiltro::Forma forma, const QString& value, const QString& formatoFecha,
                      QbeParams& params) {
    const QString v = value.trimmed();
    if (v.isEmpty()) {
        return;
    }
    const QString c = table + u'.' + column;
    // Patron rows are bound as typed, outer spaces included, and are not read as operator
    // expressions. "ana%" for NOM_EMPL gives (UPPER (BI_EMPLE.NOM_EMPL) LIKE UPPER (:QBEJ1)), so
    // case does not matter.
    if (forma == Forma::Patron) {
        conditions.append(QStringLiteral("(UPPER (") + c + QStringLiteral(") LIKE UPPER (") +
                          params.addText(value) + QStringLiteral("))"));
        return;
    }
    OperatorForm form;
    form.column = c;
    form.references = {c, column};
    form.kind = forma == Forma::Fecha ? OperandKind::Date : OperandKind::Number;
    form.dateFormat = formatoFecha;
    // A value starting with a digit must be a number as a whole, because it goes into the text
    // unbound: "12" gives (NM_CONTR.COD_CCOS=12), while "12 or 13" is refused.
    if (v.front().isDigit() && forma == Forma::Valor) {
        if (!isPlainNumber(v)) {
            throw EQbeRefused(QStringLiteral("«%1» no es un número").arg(v));
        }
        conditions.append(u'(' + c + u'=' + v + u')');
        return;
    }
    // Only dates get here: "01/03/2020" is read as "= 01/03/2020". With the references cleared, no
    // further condition can name the column.
    if (v.front().isDigit()) {
        form.references.clear();
        conditions.append(u'(' + operatorCondition(QStringLiteral("= ") + v, form, params) + u')');
        return;
    }
    // What starts with something else is an operator expression such as "IN (1, 2)". The
    // parentheses keep an "or" inside it from splitting the conditions later joined with AND.
    conditions.append(u'(' + operatorCondition(v, form, params) + u')');
}

QStringList RevisarFiltros(const QqueryJoinData& data) {
    return refusals(data);
}

void QqueryJoin(QqueryJoinData& d) {
    const QStringList refused = refusals(d);
    if (!refused.isEmpty()) {
        throw Exception(QStringLiteral("No se aplicaron estos filtros:\n") + refused.join(u'\n'));
    }
    const QString& s = d.sqlOrig;
    const qsizetype fromAt = keyword(s, QStringLiteral("FROM"));
    QString f = (fromAt >= 0 ? s.mid(fromAt) : s).trimmed();
    QString initialWhere;
    // Everything after the word WHERE, five letters long, is cut from f and later added in
    // parentheses as one condition, so an OR in it cannot bypass the others.
    if (d.tag != 0) {
        const qsizetype whereAt = keyword(f, QStringLiteral("WHERE"));
        if (whereAt >= 0) {
            initialWhere = f.mid(whereAt + 5).trimmed();
            f = f.left(whereAt).trimmed();
        }
    }
    // Must be read before NM_CONTR or BI_EMPLE is appended, since that adds a comma. With several
    // tables the initial WHERE may name one the outer query does not have, so it then stays in the
    // inner query only.
    const bool singleTable = !f.contains(u',');
    const QString& m = d.tabEmpr;
    QbeParams params(QStringLiteral("QBEJ"));

    QStringList outer;
    if (restringeEmpresa(d.codEmpr)) {
        outer.append(m + QStringLiteral(".COD_EMPR = ") + d.codEmpr.trimmed());
    }
    // The company restriction goes into both lists; from here on, inner also takes the joins and
    // filters.
    QStringList inner = outer;
    if (!initialWhere.isEmpty()) {
        inner.append(u'(' + initialWhere + u')');
        if (singleTable) {
            outer.append(u'(' + initialWhere + u')');
        }
    }
    if (contractPart(d)) {
        // A table the form already names is not added again, and tableReference then finds its
        // alias, so the conditions use the name that is valid in this FROM.
        if (!f.contains(kContr, Qt::CaseInsensitive)) {
            f += QStringLiteral(", NM_CONTR");
        }
        const QString contr = tableReference(f, kContr);
        inner.append(m + QStringLiteral(".COD_EMPR = ") + contr + QStringLiteral(".COD_EMPR"));
        inner.append(m + QStringLiteral(".COD_EMPL = ") + contr + QStringLiteral(".COD_EMPL"));
        if (d.existeContrato) {
            inner.append(m + QStringLiteral(".NRO_CONT = ") + contr + QStringLiteral(".NRO_CONT"));
        }
        if (d.filtroContr) {
            addFilters(contr, kFiltrosContrato, d.contr, inner, d.formatoFecha, params, nullptr);
        }
        QStringList letters;
        // Walking kIndicadores rather than the given text drops unknown letters and fixes the
        // order: "PA" gives IND_ACTI in ('A','P').
        for (const char letter : std::string_view(kIndicadores)) {
            if (d.indicador.contains(QLatin1Char(letter))) {
                letters.append(QStringLiteral("'%1'").arg(QLatin1Char(letter)));
            }
        }
        if (!letters.isEmpty()) {
            inner.append(contr + QStringLiteral(".IND_ACTI in (") + letters.join(u',') + u')');
        }
    }
    if (employeePart(d)) {
        if (!f.contains(kEmple, Qt::CaseInsensitive)) {
            f += QStringLiteral(", BI_EMPLE");
        }
        const QString emple = tableReference(f, kEmple);
        // Employee codes repeat from one company to the next.
        if (d.tieneCodEmpr) {
            inner.append(m + QStringLiteral(".COD_EMPR = ") + emple + QStringLiteral(".COD_EMPR"));
        }
        inner.append(m + QStringLiteral(".COD_EMPL = ") + emple + QStringLiteral(".COD_EMPL"));
        addFilters(emple, kFiltrosEmpleado, d.emple, inner, d.formatoFecha, params, nullptr);
    }

    // The dialog's text opens with " where " or " and " for a query of its own; here it
    // joins the conditions written so far, or opens the WHERE when there are none.
    static const Pcre2Regex leadingConnective(QStringLiteral("^\\s*(?:where|and)\\b"));
    const bool consultaConditions = leadingConnective.matches(d.consulta);
    // " where X = 1 order by X" becomes "X = 1 order by X". Text without a leading connective,
    // such as a bare ORDER BY, is kept unchanged and follows the conditions.
    const QString consultaRest =
        consultaConditions ? leadingConnective.removeAll(d.consulta).trimmed() : d.consulta;
    const auto where = [](const QStringList& conditions) {
        return conditions.isEmpty()
                   ? QString()
                   : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    };
    const auto withConsulta = [&](const QStringList& conditions) {
        if (!consultaConditions) {
            return where(conditions) + consultaRest;
        }
        if (conditions.isEmpty()) {
            return QStringLiteral(" WHERE ") + consultaRest;
        }
        return where(conditions) + QStringLiteral(" and ") + consultaRest;
    };
    // A main table kept per contract is selected straight from the join. Otherwise the join goes
    // into an IN subquery, because an employee with several contracts would repeat the main row
    // once for each.
    if (d.existeContrato) {
        d.commandText =
            QStringLiteral("SELECT ") + m + QStringLiteral(".* ") + f + withConsulta(inner);
    } else {
        // Without a company restriction the employee's company must match as well.
        const bool byCompany = !restringeEmpresa(d.codEmpr) && d.tieneCodEmpr;
        const QString key =
            byCompany ? m + QStringLiteral(".COD_EMPR, ") + m + QStringLiteral(".COD_EMPL")
                      : m + QStringLiteral(".COD_EMPL");
        const QString innerQuery =
            QStringLiteral("SELECT DISTINCT ") + key + u' ' + f + where(inner);
        // Skips the four letters of FROM and takes the first table name, up to a space or comma:
        // "FROM BI_EMPLE E, X" gives BI_EMPLE, and m is then written after it as its alias.
        const QString afterFrom = f.mid(4).trimmed();
        qsizetype end = 0;
        while (end < afterFrom.size() && !afterFrom[end].isSpace() && afterFrom[end] != u',') {
            ++end;
        }
        const QString table = afterFrom.left(end);
        outer.append((byCompany ? u'(' + key + u')' : key) + QStringLiteral(" IN (") + innerQuery +
                     u')');
        d.commandText = QStringLiteral("SELECT ") + m + QStringLiteral(".* FROM ") + table + u' ' +
                        m + withConsulta(outer);
    }
    // The dialog's parameters come first. The QBEJ prefix keeps the join's names apart from those
    // of the default QBE prefix.
    d.params = d.consultaParams;
    d.params.append(params.take());
}

} // namespace tarvik
