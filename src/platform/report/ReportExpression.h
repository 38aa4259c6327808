#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <variant>
#include <vector>

namespace tarvik::report {

class ReportDataSet;

// One [expression] of a memo: a literal ('text', 12.5), a dataset field
// (QryGnEmpre."NOM_EMPR", also written <QryGnEmpre."NOM_EMPR">), a system value
// (PAGE#, DATE, TIME), a report variable (gStCodUsua) or a user function call
// (ValorEscrito(<QryDatos."VALOR">)), and these joined by the operators a report author
// writes: unary minus, + - * /, comparisons (= <> < > <= >=); + of a text joins texts.
struct Expression {
    enum class Kind { Literal, Field, Variable, PageNumber, Date, Time, Call, Negate, Binary };
    enum class Op {
        None,
        Add,
        Subtract,
        Multiply,
        Divide,
        Equal,
        NotEqual,
        Less,
        Greater,
        LessOrEqual,
        GreaterOrEqual
    };

    Kind kind = Kind::Literal;
    QVariant literal;
    // A number written with decimals, as written: a function is handed this text, so that
    // an amount keeps digits a double does not hold (99999999999999.99).
    QString decimalText;
    ReportDataSet* dataSet = nullptr; // Field: resolved when the text is compiled
    int field = -1;
    QString name;                      // Variable, Call
    Op op = Op::None;                  // Binary
    std::vector<Expression> arguments; // Call; the operands of Negate and Binary
};

// What an expression needs from the running report.
class ExpressionContext {
public:
    virtual ~ExpressionContext();
    virtual int pageNumber() const = 0;
    virtual QDateTime now() const = 0;
    virtual QVariant variable(const QString& name) = 0;
    virtual QVariant callFunction(const QString& name, const QVariantList& arguments) = 0;
};

// A memo's text split into literal runs and expressions, compiled once per run.
class CompiledText {
public:
    using DataSetResolver = std::function<ReportDataSet*(const QString& userName)>;

    // Throws Exception with the Spanish message when an expression is malformed or
    // names a dataset or field that does not exist.
    static CompiledText compile(const QString& text, const DataSetResolver& resolver);

    bool isConstant() const { return m_constant; }
    QString evaluate(ExpressionContext& context, const QString& dateFormat,
                     const QString& timeFormat) const;

private:
    std::vector<std::variant<QString, Expression>> m_parts;
    bool m_constant = true;
};

Expression parseExpression(const QString& text, const CompiledText::DataSetResolver& resolver);
QVariant evaluateExpression(const Expression& expression, ExpressionContext& context);

// The text a value shows in a memo: numbers without needless decimals, dates and
// times in the report's formats (Qt patterns), null as nothing.
QString formatValue(const QVariant& value, const QString& dateFormat, const QString& timeFormat);

} // namespace tarvik::report
