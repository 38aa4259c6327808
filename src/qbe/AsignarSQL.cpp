/*
 * Turns the expression typed on each row of a query form into SQL conditions, followed by an ORDER
 * BY list. Builder works on one AsignarSQLData: run takes the rows in order, row chooses how to
 * read a cell from its kind and text, and append joins the result to the sql written so far. Typed
 * texts and dates go through m_params, which gathers values for the whole statement, while checked
 * numbers are written into the sql. A refusal travels as EQbeRefused and is caught per row, so it
 * becomes one line in rechazos and the remaining rows still count.
 */
#include "AsignarSQL.h"

#include "Pcre2Regex.h"
#include "QbeDates.h"
#include "QbeExpression.h"

namespace tarvik {

using namespace qbe;

namespace {

// Looked up as plain substrings of the upper-cased cell, and only when the cell contains EXPR:
// EXPR(UPDATED = 1) is refused because of UPDATE.
const char* const kForbidden[] = {"SELECT", "INSERT", "DELETE", "UPDATE",
                                  "CREATE", "ALTER",  "MODIFY", "DROP"};

const Pcre2Regex& freeExpressionPattern() {
    // Anchored: a free expression is a text that opens with the EXPR word.
    static const Pcre2Regex re(QStringLiteral("^expr\\b\\s*\\(.*\\)$"));
    return re;
}
const Pcre2Regex& exprWord() {
    static const Pcre2Regex re(QStringLiteral("\\bexpr\\b\\s*"));
    return re;
}
const Pcre2Regex& textOperatorLead() {
    static const Pcre2Regex re(QStringLiteral("^\\s*(?:in|=|<>)"));
    return re;
}

// Parentheses between single quotes do not count; a doubled quote flips the flag twice and leaves
// it as it was. A closing parenthesis ahead of its opening one fails at once, so ")(" is refused
// although the counts match.
bool balanced(const QString& text) {
    int depth = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && c == u'(') {
            ++depth;
        } else if (!quoted && c == u')' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

// A fixed-character column is offered as "I"; it still compares with texts only.
bool isCharacter(const TArCampos& campo) {
    return campo.lTipoDato == TFieldType::ftFixedChar || campo.lTipoDato == TFieldType::ftString ||
           campo.lTipoDato == TFieldType::ftMemo;
}

QString label(const TArCampos& campo) {
    return campo.lStDescCampo.isEmpty() ? campo.lStNombCampo : campo.lStDescCampo;
}

// Holds a reference to the caller's data, which must outlive it. run does not reset m_written, so
// every build needs a fresh Builder.
class Builder {
public:
    explicit Builder(AsignarSQLData& data) : m_data(data) {
        const QString tabla = data.tabla.trimmed();
        // qbe::prefijoTabla gives "." for an empty table name when the fields name an employee, so
        // a lone point counts as no table. "EMP" becomes "EMP.", and a text that already has a
        // point is taken as the complete prefix.
        if (tabla.isEmpty() || tabla == QStringLiteral(".")) {
            m_prefix.clear();
        } else if (!tabla.contains(u'.')) {
            m_prefix = tabla + u'.';
        } else {
            m_prefix = tabla;
        }
        for (const TArCamposList* list : {&data.campos, &data.columnas}) {
            for (const TArCampos& c : *list) {
                m_columns.append(FreeColumn{c.lStNombCampo, c.lStTipoCampo, isCharacter(c)});
            }
        }
    }

    void run() {
        m_data.sql.clear();
        m_data.params.clear();
        m_data.rechazos.clear();
        for (const TArCampos& campo : m_data.campos) {
            try {
                // row calls append only once its condition is complete, so a refused row leaves
                // sql and m_written as they were and the next good row can still open with " where
                // ".
                row(campo);
            } catch (const EQbeRefused& e) {
                m_data.rechazos.append(
                    QStringLiteral("Campo «%1»: %2").arg(label(campo), e.message()));
            }
        }
        // Has to follow the rows, since SQL wants ORDER BY after the last condition.
        ordering();
        m_data.params = m_params.take();
    }

private:
    QString column(const TArCampos& campo) const {
        return campo.lStNombCampo.contains(u'.') ? campo.lStNombCampo
                                                 : m_prefix + campo.lStNombCampo;
    }

    // The spellings by which an expression may name its own column. With prefix "EMP.", NOMBRE
    // gives NOMBRE, EMP.NOMBRE and NOMBRE; for "D.NOMBRE" the last one drops the qualifier.
    QStringList references(const TArCampos& campo) const {
        const QString& name = campo.lStNombCampo;
        return {name, column(campo), name.mid(name.lastIndexOf(u'.') + 1)};
    }

    // Conditions are joined by AND, so callers pass them in parentheses to keep an OR inside one
    // row from reaching the others. With clauswhere 1, two rows give " where  (a) and (b)"; with
    // any other value both open with " and ".
    void append(const QString& condition) {
        if (m_data.clauswhere == 1 && !m_written) {
            m_data.sql += QStringLiteral(" where ") + QStringLiteral(" ") + condition;
        } else {
            m_data.sql += QStringLiteral(" and ") + condition;
        }
        m_written = true;
    }

    // A pattern such as "Ines%" reads as the IN operator; the refusal says how to
    // search for it instead.
    QString textOperatorCondition(const TArCampos& campo, const QString& e,
                                  const OperatorForm& form) {
        try {
            return operatorCondition(e, form, m_params);
        } catch (const EQbeRefused&) {
            const QString t = e.trimmed();
            // The size test comes first because t[2] is read after it. "in (" has a space there
            // and so keeps the parser's own refusal.
            if (t.size() > 2 && t.left(2).compare(QLatin1String("in"), Qt::CaseInsensitive) == 0 &&
                t[2] != u'(' && !t[2].isSpace()) {
                throw EQbeRefused(QStringLiteral("lo que empieza por «in» se lee como IN ( ); para "
                                                 "buscar ese patrón escriba EXPR(%1 LIKE '%2')")
                                      .arg(campo.lStNombCampo, t));
            }
            throw;
        }
    }

    void row(const TArCampos& campo) {
        const QString e = campo.lStValoCampo;
        const QString upper = e.toUpper();
        const QString kind = campo.lStTipoCampo;
        const bool isFree = freeExpressionPattern().matches(e.trimmed());
        if (upper.contains(QLatin1String("EXPR"))) {
            for (const char* word : kForbidden) {
                if (upper.contains(QLatin1String(word))) {
                    throw EQbeRefused(
                        QStringLiteral("la palabra %1 no está permitida").arg(QLatin1String(word)));
                }
            }
        }
        // An untouched date row still shows the session format, which means no condition, just
        // like a blank cell. Returning here also guarantees that the trimmed value read further
        // down has a first character.
        if (e.trimmed().isEmpty() || e.compare(m_data.formatoSesion, Qt::CaseInsensitive) == 0) {
            return;
        }
        if (kind == QStringLiteral("S") && e.contains(QLatin1String("''")) &&
            !upper.contains(QLatin1String("EXPR"))) {
            throw EQbeRefused(QStringLiteral("tiene dos comillas seguidas"));
        }
        if (kind == QStringLiteral("M") && upper.trimmed().startsWith(QLatin1String("IN ")) &&
            !e.contains(QLatin1String("NULL")) && !isFree) {
            throw EQbeRefused(QStringLiteral("en un campo de texto largo no se admite IN"));
        }
        // The inner text keeps its own parentheses: EXPR(A=1) OR (B=2) becomes (A=1) OR (B=2). The
        // outer pair added below then holds the OR together.
        if (isFree) {
            const QString inner = exprWord().removeAll(e.trimmed());
            if (!balanced(inner)) {
                throw EQbeRefused(QStringLiteral("los paréntesis no están balanceados"));
            }
            append(u'(' + freeCondition(inner, m_columns, m_data.formatoFecha, m_params) + u')');
            return;
        }
        const QString c = column(campo);
        OperatorForm form;
        form.references = references(campo);
        form.others = m_columns;
        form.dateFormat = m_data.formatoFecha;
        if (kind == QStringLiteral("S") || kind == QStringLiteral("M")) {
            // NULL is recognised in capitals only, and ahead of the LIKE branches, which would
            // otherwise search for the word as text.
            if (e.contains(QLatin1String("NULL"))) {
                form.column = kind == QStringLiteral("M") ? c : QStringLiteral("UPPER(") + c + u')';
                form.lead = OperatorForm::Lead::NullTests;
                append(u'(' + operatorCondition(e, form, m_params) + u')');
            } else if (kind == QStringLiteral("M")) {
                append(u'(' + c + QStringLiteral(" like ") + m_params.addText(e) + u')');
            } else if (textOperatorLead().matches(e.trimmed())) {
                form.column = c;
                form.lead = OperatorForm::Lead::TextOperators;
                append(u'(' + textOperatorCondition(campo, e, form) + u')');
            } else {
                // Both sides are upper-cased, so "perez%" also finds PEREZ; long text columns,
                // handled above, are compared as typed.
                append(QStringLiteral("(UPPER(") + c + QStringLiteral(") like UPPER(") +
                       m_params.addText(e) + QStringLiteral("))"));
            }
            return;
        }
        const QString value = e.trimmed();
        form.column = c;
        // The column's data type decides here, not only the row's kind, so a fixed-character
        // column offered as "I" is still compared with texts.
        form.kind = kind == QStringLiteral("D") ? OperandKind::Date
                    : isCharacter(campo)        ? OperandKind::Text
                                                : OperandKind::Number;
        // A leading digit means plain equality: 25 gives (EMP.EDAD=25). Anything else, such as
        // >25, is left to the operator parser at the end.
        if (value.front().isDigit()) {
            if (kind == QStringLiteral("D")) {
                const std::optional<QDate> date = readDate(value, m_data.formatoFecha);
                // Asked only after reading has failed, to tell a half-typed date from a text in
                // another format.
                if (!date && holdsDatePattern(value, m_data.separadorFecha)) {
                    throw EQbeRefused(QStringLiteral("la fecha «%1» está incompleta").arg(value));
                }
                if (!date) {
                    throw EQbeRefused(QStringLiteral("«%1» no es una fecha con el formato %2")
                                          .arg(value, m_data.formatoFecha));
                }
                append(dayEquals(c, *date, m_params));
            } else {
                // A number is written into the sql itself, so this check must stay ahead of the
                // append.
                if (!isPlainNumber(value)) {
                    throw EQbeRefused(QStringLiteral("«%1» no es un número").arg(value));
                }
                append(u'(' + c + u'=' + (isCharacter(campo) ? m_params.addText(value) : value) +
                       u')');
            }
            return;
        }
        append(u'(' + operatorCondition(value, form, m_params) + u')');
    }

    // Splits each entry into field and direction: "NOMBRE - DESC" gives NOMBRE and " DESC", hence
    // EMP.NOMBRE DESC. An entry with neither ending leaves field empty, matches no row and is
    // refused.
    void ordering() {
        QStringList items;
        for (const QString& entry : m_data.orden) {
            QString field;
            QString direction;
            if (entry.endsWith(QLatin1String(" - ASC"))) {
                field = entry.left(entry.size() - 6);
                direction = QStringLiteral(" ASC");
            } else if (entry.endsWith(QLatin1String(" - DESC"))) {
                field = entry.left(entry.size() - 7);
                direction = QStringLiteral(" DESC");
            }
            const TArCampos* campo = nullptr;
            for (const TArCampos& c : m_data.campos) {
                if (!field.isEmpty() && c.lStNombCampo.compare(field, Qt::CaseInsensitive) == 0) {
                    campo = &c;
                    break;
                }
            }
            if (campo == nullptr) {
                m_data.rechazos.append(
                    QStringLiteral("Ordenamiento «%1»: no es un campo de la forma").arg(entry));
                continue;
            }
            // Built from the matched field's own name, so the text of the entry never enters the
            // sql.
            items.append(column(*campo) + direction);
        }
        if (!items.isEmpty()) {
            m_data.sql += QStringLiteral(" order by ") + items.join(u',');
        }
    }

    AsignarSQLData& m_data;
    QString m_prefix;
    // The rows' fields followed by data.columnas: what an expression may name besides its own
    // column.
    QList<FreeColumn> m_columns;
    QbeParams m_params;
    // True once a condition has been added; from then on append uses " and ".
    bool m_written = false;
};

} // namespace

// The three outputs are cleared first, so calling again with the same data replaces the earlier
// result.
void AsignarSQL(AsignarSQLData& data) {
    Builder(data).run();
}

QString qbe::prefijoTabla(const QString& tabla, const TArCamposList& campos) {
    const bool offersEmployees = std::any_of(campos.begin(), campos.end(), [](const TArCampos& c) {
        return c.lStNombCampo.contains(QLatin1String("COD_EMPL"), Qt::CaseInsensitive);
    });
    // A list such as "EMP, DEP" has no single table to qualify with, so it gives an empty prefix;
    // "EMP" gives "EMP." if some field name contains COD_EMPL.
    return tabla.contains(u',') || !offersEmployees ? QString() : tabla + u'.';
}

} // namespace tarvik
