#include "platform/report/ReportExpression.h"

#include "platform/core/Exception.h"
#include "platform/report/ReportDataSet.h"

#include <algorithm>
#include <cmath>

namespace tarvik::report {

ExpressionContext::~ExpressionContext() = default;

namespace {

Exception syntaxError(const QString& text) {
    return Exception(QStringLiteral("Expresión no válida en el reporte: [%1]").arg(text));
}

class Parser {
public:
    Parser(const QString& text, const CompiledText::DataSetResolver& resolver)
        : m_text(text), m_resolver(resolver) {}

    Expression parseAll() {
        Expression result = parseTerm();
        skipSpaces();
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
        if (m_pos < m_text.size() && m_text[m_pos] == u'#' && m_pos > start) {
            ++m_pos;
        }
        if (m_pos == start || m_text[start].isDigit()) {
            throw syntaxError(m_text);
        }
        return m_text.mid(start, m_pos - start);
    }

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
        } else {
            e.literal = digits.toLongLong(&ok);
        }
        if (!ok) {
            throw syntaxError(m_text);
        }
        return e;
    }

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
        if (c == u'<') {
            ++m_pos;
            Expression inner = parseTerm();
            expect(u'>');
            return inner;
        }
        const QString name = identifier();
        if (peek(u'.')) {
            return fieldOf(name);
        }
        if (peek(u'(')) {
            ++m_pos;
            Expression call;
            call.kind = Expression::Kind::Call;
            call.name = name;
            if (!peek(u')')) {
                call.arguments.push_back(parseTerm());
                while (peek(u',')) {
                    ++m_pos;
                    call.arguments.push_back(parseTerm());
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

} // namespace

Expression parseExpression(const QString& text, const CompiledText::DataSetResolver& resolver) {
    return Parser(text, resolver).parseAll();
}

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
            literal.clear();
        }
        result.m_parts.emplace_back(
            parseExpression(text.mid(open + 1, close - open - 1), resolver));
        pos = close + 1;
    }
    if (!literal.isEmpty()) {
        result.m_parts.emplace_back(std::move(literal));
    }
    result.m_constant =
        std::none_of(result.m_parts.begin(), result.m_parts.end(),
                     [](const auto& part) { return std::holds_alternative<Expression>(part); });
    return result;
}

QString CompiledText::evaluate(ExpressionContext& context, const QString& dateFormat,
                               const QString& timeFormat) const {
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

QVariant evaluateExpression(const Expression& expression, ExpressionContext& context) {
    switch (expression.kind) {
    case Expression::Kind::Literal:
        return expression.literal;
    case Expression::Kind::Field:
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
            arguments.append(evaluateExpression(argument, context));
        }
        return context.callFunction(expression.name, arguments);
    }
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
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 1e15) {
            return QString::number(qint64(number));
        }
        return QString::number(number, 'g', 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString(dateFormat);
    case QMetaType::QTime:
        return value.toTime().toString(timeFormat);
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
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
