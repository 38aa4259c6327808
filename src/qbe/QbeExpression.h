#pragma once

#include "QbeParams.h"

#include "platform/core/Exception.h"

#include <QList>
#include <QStringList>

namespace tarvik::qbe {

// A condition the builder will not apply; the message says why, in Spanish.
class EQbeRefused : public Exception {
public:
    using Exception::Exception;
};

enum class OperandKind : quint8 { Text, Number, Date };

// A column a condition may name, and its kind letter ("S", "M", "D", "I").
struct FreeColumn {
    QString reference;
    QString kind;
    // A character column whatever its kind letter: numbers are compared as text.
    bool character = false;
};

// How the operator expression typed in one field's cell is read: "= 'A'",
// "IN (1, 2)", "between '01/03/2020' and '31/03/2020'", "IS NULL", several of them
// joined by "or"/"and", each after the first starting with a column: the field's own
// or another column of the main query.
struct OperatorForm {
    enum class Lead : quint8 { Any, TextOperators, NullTests };

    QString column;         // what each condition compares, as written: "R.NOM_EMPL"
    QStringList references; // how a condition after "or" and "and" names the column
    // The other columns of the main query a condition after "or" and "and" may compare.
    QList<FreeColumn> others;
    OperandKind kind = OperandKind::Text;
    QString dateFormat; // how date operands are written
    // TextOperators: the first condition is "=", "<>" or "IN"; NullTests: every
    // condition is "IS NULL" or "IS NOT NULL".
    Lead lead = Lead::Any;
};

// The conditions in SQL, operands bound as parameters (numbers of a number column
// written as numbers) and dates compared as whole days. Throws EQbeRefused.
QString operatorCondition(const QString& expression, const OperatorForm& form, QbeParams& params);

// "= d" for a date operand: the column falls on that day.
QString dayEquals(const QString& column, const QDate& date, QbeParams& params);

// A free expression ("EXPR( ... )" without the EXPR word) as a condition: columns of
// the form, numbers, quoted texts (bound as parameters; as dates when compared with
// a date column), comparisons, LIKE, IN, BETWEEN, IS NULL, AND, OR, NOT, arithmetic
// and a few functions. Throws EQbeRefused for anything else.
QString freeCondition(const QString& expression, const QList<FreeColumn>& columns,
                      const QString& dateFormat, QbeParams& params);

// Digits with an optional decimal part: a number that can stand in the text as is.
bool isPlainNumber(const QString& text);

} // namespace tarvik::qbe
