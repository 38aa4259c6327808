/*
 * Compiles report texts with bracketed expressions once and evaluates them as often as bands are
 * laid out. CompiledText::compile splits a text into literals and [..] parts, and Parser turns
 * each part into a tree whose fields are already bound to a dataset and a field index.
 * evaluateExpression walks that tree, asking an ExpressionContext for variables, functions, page
 * number and time, and formatValue turns the result into text. The trees hold plain pointers to
 * the datasets, so these must outlive them and keep their field order.
 */
#include "platform/report/ReportExpression.h"

#include "platform/core/Exception.h"
#include "platform/report/ReportDataSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvik::report {

ExpressionContext::~ExpressionContext() = default;

namespace {

Exception syntaxError(const QString& text) {
    return Exception(QStringLiteral("Expresión no válida en el reporte: [%1]").arg(text));
}

// Recursive descent with one method per level of precedence, loosest first: comparison, sum,
// product, sign, term. It keeps references to the text and the resolver, so it must not outlive
// the call that supplied them.
class Parser {
public:
    Parser(const QString& text, const CompiledText::DataSetResolver& resolver)
        : m_text(text), m_resolver(resolver) {}

    Expression parseAll() {
        Expression result = parseComparison();
        skipSpaces();
        // Whatever is left over makes the expression invalid. That rejects "1 2", and also "a = b
        // = c", since a level takes only one comparison.
        if (m_pos != m_text.size()) {
            throw syntaxError(m_text);
        }
        return result;
    }

private:
    void skipSpaces() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) {
            ++m_pos;
        }
    }

    // Skips blanks even when the answer is no, but never consumes the character itself; a caller
    // that accepts it has to advance m_pos.
    bool peek(QChar c) {
        skipSpaces();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }

    void expect(QChar c) {
        if (!peek(c)) {
            throw syntaxError(m_text);
        }
        ++m_pos;
    }

    QString quoted(QChar quote) {
        expect(quote);
        QString value;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c != quote) {
                // A quote written twice stands for one: 'it''s' reads as it's. Text that ends
                // before the closing quote is a syntax error.
                value += c;
            } else if (m_pos < m_text.size() && m_text[m_pos] == quote) {
                value += c;
                ++m_pos;
            } else {
                return value;
            }
        }
        throw syntaxError(m_text);
    }

    QString identifier() {
        skipSpaces();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() &&
               (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_')) {
            ++m_pos;
        }
        // One # is accepted, as the last character after a name, which is what lets PAGE# through.
        // The caller decides which names may carry it.
        if (m_pos < m_text.size() && m_text[m_pos] == u'#' && m_pos > start) {
            ++m_pos;
        }
        // The first test also covers the end of the text, where reading m_text[start] would be out
        // of range.
        if (m_pos == start || m_text[start].isDigit()) {
            throw syntaxError(m_text);
        }
        return m_text.mid(start, m_pos - start);
    }

    // Without a point the digits become a 64-bit integer, with one a double that also keeps its
    // digits for functionArgument. Signs belong to parseUnary and exponents are not read. "1.2.3"
    // and integers too large for 64 bits are syntax errors.
    Expression number() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.')) {
            ++m_pos;
        }
        bool ok = false;
        const QString digits = m_text.mid(start, m_pos - start);
        Expression e;
        if (digits.contains(u'.')) {
            e.literal = digits.toDouble(&ok);
            e.decimalText = digits;
        } else {
            e.literal = digits.toLongLong(&ok);
        }
        if (!ok) {
            throw syntaxError(m_text);
        }
        return e;
    }

    // Reads the rest of name."field" once the name has been consumed. Binding happens here, during
    // parsing, so a misspelt field is reported before a row is read and evaluation needs no lookup
    // by name.
    Expression fieldOf(const QString& dataSetName) {
        expect(u'.');
        const QString fieldName = quoted(u'"');
        ReportDataSet* dataSet = m_resolver ? m_resolver(dataSetName) : nullptr;
        if (!dataSet) {
            throw Exception(
                QStringLiteral("El conjunto de datos \"%1\" no está asignado al reporte")
                    .arg(dataSetName));
        }
        const int index = dataSet->fieldIndex(fieldName);
        if (index < 0) {
            throw Exception(
                QStringLiteral("El campo \"%1\" no existe en el conjunto de datos \"%2\"")
                    .arg(fieldName, dataSetName));
        }
        Expression e;
        e.kind = Expression::Kind::Field;
        e.dataSet = dataSet;
        e.field = index;
        return e;
    }

    static Expression binary(Expression::Op op, Expression left, Expression right) {
        Expression e;
        e.kind = Expression::Kind::Binary;
        e.op = op;
        e.arguments.push_back(std::move(left));
        e.arguments.push_back(std::move(right));
        return e;
    }

    // The comparison operator at the current position, consumed; None when there is none.
    Expression::Op comparisonOperator() {
        skipSpaces();
        const QStringView rest = QStringView(m_text).mid(m_pos);
        struct Token {
            const char16_t* text;
            Expression::Op op;
        };
        // Tokens of two characters come first: otherwise "<=" would match as "<" and leave a "="
        // that no term can start with.
        static constexpr Token kTokens[] = {
            {u"<>", Expression::Op::NotEqual},
            {u"<=", Expression::Op::LessOrEqual},
            {u">=", Expression::Op::GreaterOrEqual},
            {u"=", Expression::Op::Equal},
            {u"<", Expression::Op::Less},
            {u">", Expression::Op::Greater},
        };
        for (const Token& token : kTokens) {
            const QStringView text(token.text);
            if (rest.startsWith(text)) {
                m_pos += text.size();
                return token.op;
            }
        }
        return Expression::Op::None;
    }

    Expression parseComparison() {
        Expression left = parseSum();
        const qsizetype before = m_pos;
        const Expression::Op op = comparisonOperator();
        if (op == Expression::Op::None) {
            m_pos = before;
            return left;
        }
        return binary(op, std::move(left), parseSum());
    }

    Expression parseSum() {
        Expression left = parseProduct();
        // Looping instead of recursing groups from the left: 10 - 4 - 3 becomes (10 - 4) - 3 = 3.
        // parseProduct does the same, so 12 / 3 * 2 is 8.
        for (;;) {
            if (peek(u'+')) {
                ++m_pos;
                left = binary(Expression::Op::Add, std::move(left), parseProduct());
            } else if (peek(u'-')) {
                ++m_pos;
                left = binary(Expression::Op::Subtract, std::move(left), parseProduct());
            } else {
                return left;
            }
        }
    }

    Expression parseProduct() {
        Expression left = parseUnary();
        for (;;) {
            if (peek(u'*')) {
                ++m_pos;
                left = binary(Expression::Op::Multiply, std::move(left), parseUnary());
            } else if (peek(u'/')) {
                ++m_pos;
                left = binary(Expression::Op::Divide, std::move(left), parseUnary());
            } else {
                return left;
            }
        }
    }

    Expression parseUnary() {
        if (peek(u'-')) {
            ++m_pos;
            Expression e;
            e.kind = Expression::Kind::Negate;
            // Calls itself, so signs can be stacked, and binds tighter than a product: -2 * 3
            // negates the 2 first.
            e.arguments.push_back(parseUnary());
            return e;
        }
        if (peek(u'+')) {
            ++m_pos;
            // A plus sign leaves no node in the tree, and neither do parentheses, so +1.5 or (1.5)
            // still counts as a plain decimal literal when passed to a function.
            return parseUnary();
        }
        if (peek(u'(')) {
            ++m_pos;
            Expression inner = parseComparison();
            expect(u')');
            return inner;
        }
        return parseTerm();
    }

    Expression parseTerm() {
        skipSpaces();
        if (m_pos >= m_text.size()) {
            throw syntaxError(m_text);
        }
        const QChar c = m_text[m_pos];
        if (c == u'\'' || c == u'"') {
            Expression e;
            e.literal = quoted(c);
            return e;
        }
        if (c.isDigit()) {
            return number();
        }
        // Where a term is expected, < opens a bracketed term such as <Data."Total">; where an
        // operator is expected, comparisonOperator has already read it as less-than. The inside is
        // a single term and not a comparison, or the closing > would be taken for greater-than.
        if (c == u'<') {
            ++m_pos;
            Expression inner = parseTerm();
            expect(u'>');
            return inner;
        }
        const QString name = identifier();
        // What follows the name is looked at before the reserved words, so a dataset or a function
        // may be called DATE; only a bare DATE means today.
        if (peek(u'.')) {
            return fieldOf(name);
        }
        if (peek(u'(')) {
            ++m_pos;
            Expression call;
            call.kind = Expression::Kind::Call;
            call.name = name;
            if (!peek(u')')) {
                call.arguments.push_back(parseComparison());
                while (peek(u',')) {
                    ++m_pos;
                    call.arguments.push_back(parseComparison());
                }
            }
            expect(u')');
            return call;
        }
        Expression e;
        if (name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0) {
            e.kind = Expression::Kind::PageNumber;
        } else if (name.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0) {
            e.kind = Expression::Kind::Date;
        } else if (name.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0) {
            e.kind = Expression::Kind::Time;
        } else if (name.endsWith(u'#')) {
            throw syntaxError(m_text);
        } else {
            e.kind = Expression::Kind::Variable;
            e.name = name;
        }
        return e;
    }

    const QString& m_text;
    const CompiledText::DataSetResolver& m_resolver;
    qsizetype m_pos = 0;
};

// The end of the [..] part that opens at start, skipping nested brackets and quotes.
qsizetype closingBracket(const QString& text, qsizetype start) {
    int depth = 0;
    QChar quote;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']') {
            if (--depth == 0) {
                return i;
            }
        }
    }
    return -1;
}

bool isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QChar;
}

// Null and missing values count as integers, so that null + 1 stays the integer 1. Booleans do
// too, which lets the result of a comparison take part in arithmetic: (5 > 3) * 10 is 10.
bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return !value.isValid() || value.isNull();
    }
}

// A value as a number; null counts as 0, a text that is no number is refused.
double toNumber(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return 0;
    }
    bool ok = false;
    const double number =
        isText(value) ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    if (!ok) {
        throw Exception(
            QStringLiteral("Valor no numérico en el reporte: %1").arg(value.toString()));
    }
    return number;
}

QVariant arithmetic(Expression::Op op, const QVariant& left, const QVariant& right) {
    // A text on either side makes + a concatenation: '1' + 2 is "12", whereas '3' * 2 is 6. The
    // formats of the report are not known at this depth, so a date joined to a text is written in
    // these fixed ones, unlike a date that stands alone in its brackets.
    if (op == Expression::Op::Add && (isText(left) || isText(right))) {
        return formatValue(left, QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss")) +
               formatValue(right, QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss"));
    }
    // Integers are kept apart because a double is exact only up to 2^53. A result that overflows
    // 64 bits is worked out again below as a double. Division is left out so that 7 / 2 gives 3.5.
    if (isInteger(left) && isInteger(right) && op != Expression::Op::Divide) {
        const qint64 a = left.toLongLong();
        const qint64 b = right.toLongLong();
        qint64 result = 0;
        const bool overflow = op == Expression::Op::Add ? __builtin_add_overflow(a, b, &result)
                              : op == Expression::Op::Subtract
                                  ? __builtin_sub_overflow(a, b, &result)
                                  : __builtin_mul_overflow(a, b, &result);
        if (!overflow) {
            return result;
        }
    }
    const double a = toNumber(left);
    const double b = toNumber(right);
    switch (op) {
    case Expression::Op::Add:
        return a + b;
    case Expression::Op::Subtract:
        return a - b;
    case Expression::Op::Multiply:
        return a * b;
    // Only division gets here, as evaluateBinary passes on just the four arithmetic operators. A
    // null divisor counts as 0 and throws as well.
    default:
        if (b == 0) {
            throw Exception(QStringLiteral("División por cero en el reporte"));
        }
        return a / b;
    }
}

// -1, 0 or 1: numbers by value, dates and times by moment, anything else as text.
int compareValues(const QVariant& left, const QVariant& right) {
    const auto isMoment = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ||
               v.typeId() == QMetaType::QTime;
    };
    if (isMoment(left) && isMoment(right)) {
        // A time has no date of its own, so it is put on a fixed day; two times then compare by
        // the clock. A date without a time becomes its midnight.
        const QDateTime a = left.typeId() == QMetaType::QTime
                                ? QDateTime(QDate(2000, 1, 1), left.toTime())
                                : left.toDateTime();
        const QDateTime b = right.typeId() == QMetaType::QTime
                                ? QDateTime(QDate(2000, 1, 1), right.toTime())
                                : right.toDateTime();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    if (!isText(left) && !isText(right) && !isMoment(left) && !isMoment(right)) {
        const double a = toNumber(left);
        const double b = toNumber(right);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    // One text is enough to compare both sides as text, case included: 10 against '9' gives less,
    // because "1" sorts before "9".
    const int order = QString::compare(left.toString(), right.toString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Takes both sides already evaluated, so there is no short circuit. Comparisons give a boolean,
// arithmetic a number or a text.
QVariant evaluateBinary(Expression::Op op, const QVariant& left, const QVariant& right) {
    switch (op) {
    case Expression::Op::Add:
    case Expression::Op::Subtract:
    case Expression::Op::Multiply:
    case Expression::Op::Divide:
        return arithmetic(op, left, right);
    case Expression::Op::Equal:
        return compareValues(left, right) == 0;
    case Expression::Op::NotEqual:
        return compareValues(left, right) != 0;
    case Expression::Op::Less:
        return compareValues(left, right) < 0;
    case Expression::Op::Greater:
        return compareValues(left, right) > 0;
    case Expression::Op::LessOrEqual:
        return compareValues(left, right) <= 0;
    case Expression::Op::GreaterOrEqual:
        return compareValues(left, right) >= 0;
    case Expression::Op::None:
        break;
    }
    return {};
}

} // namespace

Expression parseExpression(const QString& text, const CompiledText::DataSetResolver& resolver) {
    return Parser(text, resolver).parseAll();
}

// "Page [PAGE#] of" yields a literal, an expression and a literal; adjacent brackets leave no
// empty literal between them. A closing bracket outside an expression is ordinary text, while an
// opening one without its partner throws.
CompiledText CompiledText::compile(const QString& text, const DataSetResolver& resolver) {
    CompiledText result;
    QString literal;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0) {
            literal += text.mid(pos);
            break;
        }
        literal += text.mid(pos, open - pos);
        const qsizetype close = closingBracket(text, open);
        if (close < 0) {
            throw Exception(
                QStringLiteral("Expresión sin cerrar en el reporte: %1").arg(text.mid(open)));
        }
        if (!literal.isEmpty()) {
            result.m_parts.emplace_back(std::move(literal));
            // Moving from the string leaves its content unspecified, so it is cleared before the
            // next literal is collected.
            literal.clear();
        }
        result.m_parts.emplace_back(
            parseExpression(text.mid(open + 1, close - open - 1), resolver));
        pos = close + 1;
    }
    if (!literal.isEmpty()) {
        result.m_parts.emplace_back(std::move(literal));
    }
    // An empty text has no parts and counts as constant too. The layout relies on this flag to
    // reuse broken lines from row to row, so anything that can change during a run must be an
    // Expression part.
    result.m_constant =
        std::none_of(result.m_parts.begin(), result.m_parts.end(),
                     [](const auto& part) { return std::holds_alternative<Expression>(part); });
    return result;
}

QString CompiledText::evaluate(ExpressionContext& context, const QString& dateFormat,
                               const QString& timeFormat) const {
    // Plain text is returned as it is, without building a new string.
    if (m_parts.size() == 1 && std::holds_alternative<QString>(m_parts.front())) {
        return std::get<QString>(m_parts.front());
    }
    QString text;
    for (const auto& part : m_parts) {
        if (const auto* literal = std::get_if<QString>(&part)) {
            text += *literal;
        } else {
            const auto& expression = std::get<Expression>(part);
            switch (expression.kind) {
            // DATE or TIME alone in its brackets follows the formats given by the caller; once
            // joined to a text by + it has been written by arithmetic already.
            case Expression::Kind::Date:
                text += context.now().date().toString(dateFormat);
                break;
            case Expression::Kind::Time:
                text += context.now().time().toString(timeFormat);
                break;
            default:
                text +=
                    formatValue(evaluateExpression(expression, context), dateFormat, timeFormat);
                break;
            }
        }
    }
    return text;
}

namespace {

// A decimal literal reaches a function as its text (also negated), every other argument as
// its value.
QVariant functionArgument(const Expression& argument, ExpressionContext& context) {
    // Passing the digits keeps what a double would lose: 1.50 arrives as "1.50" and not as 1.5.
    // This holds only for a bare literal or one with a single minus sign; 1.50 + 1 is computed
    // first and arrives as a number. A function must therefore accept both a text and a number.
    if (argument.kind == Expression::Kind::Literal && !argument.decimalText.isEmpty()) {
        return argument.decimalText;
    }
    if (argument.kind == Expression::Kind::Negate &&
        argument.arguments.at(0).kind == Expression::Kind::Literal &&
        !argument.arguments.at(0).decimalText.isEmpty()) {
        return QString(u'-' + argument.arguments.at(0).decimalText);
    }
    return evaluateExpression(argument, context);
}

} // namespace

QVariant evaluateExpression(const Expression& expression, ExpressionContext& context) {
    switch (expression.kind) {
    case Expression::Kind::Literal:
        return expression.literal;
    case Expression::Kind::Field:
        // Read anew at each evaluation, so the same tree follows the dataset as it moves from row
        // to row.
        return expression.dataSet->value(expression.field);
    case Expression::Kind::Variable:
        return context.variable(expression.name);
    case Expression::Kind::PageNumber:
        return context.pageNumber();
    case Expression::Kind::Date:
        return context.now().date();
    case Expression::Kind::Time:
        return context.now().time();
    case Expression::Kind::Call: {
        QVariantList arguments;
        for (const auto& argument : expression.arguments) {
            arguments.append(functionArgument(argument, context));
        }
        return context.callFunction(expression.name, arguments);
    }
    case Expression::Kind::Negate: {
        const QVariant value = evaluateExpression(expression.arguments.at(0), context);
        // The smallest 64-bit integer has no positive counterpart, and negating it would overflow,
        // so it takes the double path below. A null value is negated as 0.
        if (isInteger(value) && value.toLongLong() != std::numeric_limits<qint64>::min()) {
            return -value.toLongLong();
        }
        return -toNumber(value);
    }
    case Expression::Kind::Binary:
        // Both operands are evaluated whatever the first one gives, and C++ does not fix which
        // goes first, so event handlers must not depend on that order.
        return evaluateBinary(expression.op,
                              evaluateExpression(expression.arguments.at(0), context),
                              evaluateExpression(expression.arguments.at(1), context));
    }
    return {};
}

QString formatValue(const QVariant& value, const QString& dateFormat, const QString& timeFormat) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Whole numbers print without point or exponent, so 6 / 2 shows as 3. Below 1e15 the
        // conversion to an integer fits and is exact; infinities and NaN must be kept away from
        // it.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 1e15) {
            return QString::number(qint64(number));
        }
        // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 prints as 0.3.
        // From 1e15 upwards this switches to exponent form, such as 1e+15.
        return QString::number(number, 'g', 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString(dateFormat);
    case QMetaType::QTime:
        return value.toTime().toString(timeFormat);
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // Midnight is taken to mean that there is no time of day, so a moment at exactly 00:00:00
        // prints as its date alone.
        if (moment.time() == QTime(0, 0)) {
            return moment.date().toString(dateFormat);
        }
        return moment.date().toString(dateFormat) + u' ' + moment.time().toString(timeFormat);
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace tarvik::report
