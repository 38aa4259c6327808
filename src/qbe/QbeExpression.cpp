/*
 * Turns an expression typed into a query field into SQL condition text, or throws EQbeRefused with
 * the reason. The text is cut into tokens, which a Cursor hands to one of two recursive-descent
 * parsers: OperatorParser for expressions that start with an operator and imply the field's
 * column, FreeParser for whole conditions. Words are matched against keywords, functions and
 * columns; quoted texts and dates enter the SQL through QbeParams, while plain numbers may stand
 * in it directly. Reading and writing happen in one pass, so a refusal can come after values have
 * already been added to the params.
 */
#include "QbeExpression.h"

#include "QbeDates.h"

#include <QRegularExpression>

#include <optional>

namespace tarvik::qbe {

namespace {

// End is a real token that closes the list, so the parsers can look ahead without testing for the
// end of the text. Text is a quoted string without its quotes, Word an unquoted name or keyword.
enum class Tok : quint8 { End, Word, Number, Text, Op, Open, Close, Comma };

struct Token {
    Tok type = Tok::End;
    QString text;
};

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c) {
    // The dot belongs to a word, so "T.PRECIO" is one token and is compared whole with a column
    // reference.
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

// Numbers run on through the characters a date is written with, so an unquoted
// date is one token.
bool isNumberChar(QChar c) {
    // A minus or slash right after a digit is taken in too: "10-5" is one token and no
    // subtraction, while "10 - 5" gives three. Letters are admitted for month names, as in
    // "15-mar-2020"; the parsers judge later what the token is.
    return c.isLetterOrNumber() || c == u'.' || c == u'/' || c == u'-';
}

QList<Token> tokenize(const QString& text) {
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') {
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'\'') {
                    // Two quotes in a row inside a text stand for one: 'a''b' gives a'b. The pair
                    // must be tested before the closing quote, or the text would end at its first
                    // half.
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        value += u'\'';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text[i++];
            }
            if (!closed) {
                throw EQbeRefused(QStringLiteral("falta cerrar una comilla"));
            }
            tokens.append({Tok::Text, value});
        } else if (c.isDigit()) {
            const qsizetype start = i;
            while (i < n && isNumberChar(text[i])) {
                ++i;
            }
            tokens.append({Tok::Number, text.mid(start, i - start)});
        } else if (isWordStart(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(text[i])) {
                ++i;
            }
            tokens.append({Tok::Word, text.mid(start, i - start)});
        } else if (c == u'(') {
            tokens.append({Tok::Open, QStringLiteral("(")});
            ++i;
        } else if (c == u')') {
            tokens.append({Tok::Close, QStringLiteral(")")});
            ++i;
        } else if (c == u',') {
            tokens.append({Tok::Comma, QStringLiteral(",")});
            ++i;
        } else {
            // Operators of two characters are tried first, or "<=" would fall apart into "<" and
            // "=". At the last character mid() gives a single one, which matches no pair and goes
            // on to the test below.
            const QString two = text.mid(i, 2);
            if (two == QStringLiteral("<>") || two == QStringLiteral("<=") ||
                two == QStringLiteral(">=") || two == QStringLiteral("||")) {
                tokens.append({Tok::Op, two});
                i += 2;
            } else if (two == QStringLiteral("!=")) {
                tokens.append({Tok::Op, QStringLiteral("<>")});
                i += 2;
            } else if (QStringLiteral("=<>+-*/").contains(c)) {
                tokens.append({Tok::Op, QString(c)});
                ++i;
            } else {
                // Outside quotes a semicolon, a colon or a double quote ends here, and so does a
                // leading dot: ".5" has to be written "0.5".
                throw EQbeRefused(QStringLiteral("el carácter «%1» no está permitido").arg(c));
            }
        }
    }
    tokens.append({Tok::End, QString()});
    return tokens;
}

bool isComparison(const QString& op) {
    return op == QStringLiteral("=") || op == QStringLiteral("<>") || op == QStringLiteral("<") ||
           op == QStringLiteral("<=") || op == QStringLiteral(">") || op == QStringLiteral(">=");
}

bool isKeyword(const Token& t, const char* word) {
    return t.type == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString shown(const Token& t) {
    switch (t.type) {
    case Tok::End:
        return QStringLiteral("el final");
    case Tok::Text:
        return u'\'' + t.text + u'\'';
    default:
        return QStringLiteral("«") + t.text + QStringLiteral("»");
    }
}

QString dateRefusal(const QString& value, const QString& format) {
    return QStringLiteral("«%1» no es una fecha con el formato %2").arg(value, format);
}

// A position over the token list, which is never empty because tokenize closes it with End. The
// position stops there, so reading on yields End again and the parser refuses the text instead of
// running out of the list. The list does not change after construction, so references from peek
// stay valid while the cursor moves.
class Cursor {
public:
    explicit Cursor(const QString& text) : m_tokens(tokenize(text)) {}
    const Token& peek(qsizetype ahead = 0) const {
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    Token next() {
        Token t = peek();
        if (m_pos < m_tokens.size() - 1) {
            ++m_pos;
        }
        return t;
    }
    bool take(const char* keyword) {
        if (isKeyword(peek(), keyword)) {
            next();
            return true;
        }
        return false;
    }
    bool takeType(Tok type) {
        if (peek().type == type) {
            next();
            return true;
        }
        return false;
    }
    void expect(Tok type, const QString& what) {
        if (!takeType(type)) {
            throw EQbeRefused(
                QStringLiteral("se esperaba %1 y se encontró %2").arg(what, shown(peek())));
        }
    }
    void expectKeyword(const char* keyword) {
        if (!take(keyword)) {
            throw EQbeRefused(QStringLiteral("se esperaba «%1» y se encontró %2")
                                  .arg(QLatin1String(keyword), shown(peek())));
        }
    }
    // The parsers stop at the first token they cannot use, and this turns the rest into a refusal.
    // Without it "> 5 6" would run as "> 5".
    void expectEnd() {
        if (peek().type != Tok::End) {
            throw EQbeRefused(
                QStringLiteral("no se entiende el texto desde %1").arg(shown(peek())));
        }
    }

private:
    QList<Token> m_tokens;
    qsizetype m_pos = 0;
};

// ---- operator expressions -------------------------------------------------------

struct Operand {
    QString sql;               // for text and number kinds
    std::optional<QDate> date; // for the date kind
};

// Reads expressions such as "> 5 and precio < 10": the first condition leaves the column out,
// later ones name theirs after the connector. m_active says whose column, kind and lead the
// current condition follows. The conditions are joined without brackets, so AND binds before OR
// and the result can have an OR at its top level.
class OperatorParser {
public:
    OperatorParser(const QString& text, const OperatorForm& form, QbeParams& params)
        : m_cur(text), m_own(form), m_params(params) {}

    QString parse() {
        QString out = condition(true);
        while (isKeyword(m_cur.peek(), "or") || isKeyword(m_cur.peek(), "and")) {
            const QString connector = m_cur.next().text.toLower();
            const Token ref = m_cur.next();
            if (ref.type != Tok::Word) {
                throw EQbeRefused(
                    QStringLiteral("después de «%1» debe ir un campo y se encontró %2")
                        .arg(connector, shown(ref)));
            }
            if (isReference(ref.text)) {
                out += u' ' + connector + u' ' + condition(false);
                continue;
            }
            const OperatorForm other = otherColumn(ref.text);
            // condition reads the column through m_active, and other dies at the end of this turn,
            // so the pointer must go back to m_own before the loop goes on.
            m_active = &other;
            out += u' ' + connector + u' ' + condition(false);
            m_active = &m_own;
        }
        m_cur.expectEnd();
        return out;
    }

private:
    const OperatorForm& active() const { return *m_active; }

    // The name fits with or without the part before the last dot; in a reference without a dot,
    // lastIndexOf gives -1 and bare is the whole of it. With equal bare names the first in the
    // list wins. lead and references keep their defaults, so the field's own lead does not reach
    // the other column.
    OperatorForm otherColumn(const QString& word) const {
        for (const FreeColumn& c : m_own.others) {
            const QString bare = c.reference.mid(c.reference.lastIndexOf(u'.') + 1);
            if (c.reference.compare(word, Qt::CaseInsensitive) == 0 ||
                bare.compare(word, Qt::CaseInsensitive) == 0) {
                OperatorForm form;
                form.column = c.reference;
                form.dateFormat = m_own.dateFormat;
                form.kind = c.kind == u"D"                   ? OperandKind::Date
                            : c.kind == u"I" && !c.character ? OperandKind::Number
                                                             : OperandKind::Text;
                return form;
            }
        }
        throw EQbeRefused(QStringLiteral("«%1» no es un campo de la consulta").arg(word));
    }

    bool isReference(const QString& word) const {
        for (const QString& r : active().references) {
            if (r.compare(word, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    }

    QString condition(bool first) {
        const Token t = m_cur.peek();
        const QString& c = active().column;
        const bool nullOnly = active().lead == OperatorForm::Lead::NullTests;
        // The limit on text operators holds for the first condition alone: "> 'm'" is refused at
        // the start, but allowed after "= 'a' or" and the field's name. The NULL limit holds for
        // later conditions on the field too.
        const bool textLead = first && active().lead == OperatorForm::Lead::TextOperators;
        if (isKeyword(t, "is")) {
            m_cur.next();
            const bool negated = m_cur.take("not");
            m_cur.expectKeyword("null");
            return c + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        }
        if (nullOnly) {
            throw EQbeRefused(
                QStringLiteral("con NULL solo se admiten IS NULL e IS NOT NULL y se encontró %1")
                    .arg(shown(t)));
        }
        if (t.type == Tok::Op && isComparison(t.text)) {
            if (textLead && t.text != QStringLiteral("=") && t.text != QStringLiteral("<>")) {
                throw EQbeRefused(
                    QStringLiteral("en un campo de texto la expresión empieza por "
                                   "=, <> o IN y se encontró %1; para buscar un patrón "
                                   "escríbalo solo")
                        .arg(shown(t)));
            }
            m_cur.next();
            return compare(t.text, operand());
        }
        if (isKeyword(t, "in")) {
            m_cur.next();
            m_cur.expect(Tok::Open, QStringLiteral("«(»"));
            QList<Operand> values{operand()};
            while (m_cur.takeType(Tok::Comma)) {
                values.append(operand());
            }
            m_cur.expect(Tok::Close, QStringLiteral("«)»"));
            QStringList parts;
            for (const Operand& v : values) {
                // A date stands for its whole day, because IN would miss a value with a time of
                // day. Two dates a and b give ((c >= a AND c < a+1) OR (c >= b AND c < b+1)); the
                // other kinds go into a plain IN list.
                parts.append(v.date ? dayEquals(c, *v.date, m_params) : v.sql);
            }
            if (active().kind == OperandKind::Date) {
                return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
            }
            return c + QStringLiteral(" IN (") + parts.join(QStringLiteral(", ")) + u')';
        }
        if (textLead) {
            throw EQbeRefused(QStringLiteral("en un campo de texto la expresión empieza por "
                                             "=, <> o IN y se encontró %1; para buscar un "
                                             "patrón escríbalo solo")
                                  .arg(shown(t)));
        }
        // NOT is accepted before BETWEEN alone; in front of anything else it falls through to the
        // refusal at the end.
        const bool negated = isKeyword(t, "not") && isKeyword(m_cur.peek(1), "between");
        if (negated || isKeyword(t, "between")) {
            m_cur.next();
            if (negated) {
                m_cur.next();
            }
            const Operand low = operand();
            // This AND belongs to BETWEEN and is consumed here, before the loop in parse could
            // take it for a connector.
            m_cur.expectKeyword("and");
            const Operand high = operand();
            if (active().kind == OperandKind::Date) {
                const QString from = m_params.addDate(*low.date);
                // The upper bound is the following day, excluded, so the last day counts in full:
                // between 01/03/2020 and 31/03/2020 asks for >= 1 March and < 1 April. For the
                // date kind, operand has either filled date or thrown, so both dereferences hold.
                const QString to = m_params.addDate(high.date->addDays(1));
                return negated
                           ? u'(' + c + QStringLiteral(" < ") + from + QStringLiteral(" OR ") + c +
                                 QStringLiteral(" >= ") + to + u')'
                           : u'(' + c + QStringLiteral(" >= ") + from + QStringLiteral(" AND ") +
                                 c + QStringLiteral(" < ") + to + u')';
            }
            return c + (negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
                   low.sql + QStringLiteral(" AND ") + high.sql;
        }
        throw EQbeRefused(QStringLiteral("se esperaba un operador (=, <>, >, >=, <, <=, IN, "
                                         "BETWEEN, IS NULL) y se encontró %1")
                              .arg(shown(t)));
    }

    QString compare(const QString& op, const Operand& v) {
        const QString& c = active().column;
        if (!v.date) {
            return c + u' ' + op + u' ' + v.sql;
        }
        if (op == QStringLiteral("=")) {
            return dayEquals(c, *v.date, m_params);
        }
        if (op == QStringLiteral("<>")) {
            const QString from = m_params.addDate(*v.date);
            const QString to = m_params.addDate(v.date->addDays(1));
            return u'(' + c + QStringLiteral(" < ") + from + QStringLiteral(" OR ") + c +
                   QStringLiteral(" >= ") + to + u')';
        }
        // Later than the day means from the next one on; up to the day includes all of it.
        const bool nextDay = op == QStringLiteral(">") || op == QStringLiteral("<=");
        const QString bound = m_params.addDate(nextDay ? v.date->addDays(1) : *v.date);
        // The operator follows the moved bound: "> 15/03/2020" becomes >= 16 March and "<=
        // 15/03/2020" becomes < 16 March, while < and >= keep both operator and day.
        const QString sqlOp = op == QStringLiteral(">")    ? QStringLiteral(">=")
                              : op == QStringLiteral("<=") ? QStringLiteral("<")
                                                           : op;
        return c + u' ' + sqlOp + u' ' + bound;
    }

    // Reads one value and shapes it by the active kind. Dates are parsed but not yet bound,
    // because the caller decides which bounds the day needs. Texts are bound here; a number is
    // written into the SQL for a number column and bound as text for a text column.
    Operand operand() {
        Token t = m_cur.next();
        bool negative = false;
        // One sign at most, and for number columns alone: in "- -5" the second minus reaches the
        // refusal at the end, as does a quoted text after a minus.
        if (t.type == Tok::Op && t.text == QStringLiteral("-") &&
            active().kind == OperandKind::Number) {
            negative = true;
            t = m_cur.next();
        }
        if (active().kind == OperandKind::Date) {
            if (t.type != Tok::Text && t.type != Tok::Number) {
                throw EQbeRefused(
                    QStringLiteral("se esperaba una fecha y se encontró %1").arg(shown(t)));
            }
            const std::optional<QDate> date = readDate(t.text, active().dateFormat);
            if (!date) {
                throw EQbeRefused(dateRefusal(t.text, active().dateFormat));
            }
            return {QString(), date};
        }
        if (t.type == Tok::Number) {
            if (!isPlainNumber(t.text)) {
                throw EQbeRefused(QStringLiteral("«%1» no es un número").arg(t.text));
            }
            if (active().kind == OperandKind::Number) {
                return {negative ? u'-' + t.text : t.text, std::nullopt};
            }
            return {m_params.addText(t.text), std::nullopt};
        }
        if (t.type == Tok::Text && !negative) {
            return {m_params.addText(t.text), std::nullopt};
        }
        throw EQbeRefused(QStringLiteral("se esperaba un valor (un número o un texto entre "
                                         "comillas) y se encontró %1")
                              .arg(shown(t)));
    }

    Cursor m_cur;
    const OperatorForm& m_own;
    // The column the condition being read compares: the field's own, or another one.
    const OperatorForm* m_active = &m_own;
    QbeParams& m_params;
};

// ---- free expressions -----------------------------------------------------------

// The functions both engines know with the same meaning.
const char* const kFunctions[] = {"UPPER",  "LOWER",   "TRIM", "LTRIM", "RTRIM",  "LENGTH",
                                  "SUBSTR", "REPLACE", "ABS",  "ROUND", "NULLIF", "COALESCE"};
// Met where a value is expected, as in "precio = NULL", these words are refused before the column
// lookup.
const char* const kReserved[] = {"AND", "OR", "NOT", "IN", "BETWEEN", "LIKE", "IS", "NULL"};
// The outermost level counts as one, so 31 nested brackets pass and the 32nd is refused. This
// bounds the recursion and with it the use of the stack.
constexpr int kMaxDepth = 32;

// What a parse step hands upwards: finished SQL, or a quoted text whose binding waits until the
// other side is known, since in '15/03/2020' = fecha the date column comes last. An operation or a
// function returns a new node without the column and number flags.
struct Node {
    QString sql;
    bool isCondition = false;
    bool isDateColumn = false;
    // A quoted text not yet bound (a plain QString: GCC misreads an optional one as
    // uninitialised when optimising).
    QString literal;
    bool hasLiteral = false;
    bool isCharColumn = false; // compared with a number, the number is bound as text
    bool isNumber = false;     // a number written in the expression
};

// One method per precedence level, loosest first, from disjunction down to primary. SQL ranks OR,
// AND, NOT and comparisons in the same order, so the pieces are written out flat and the user's
// own brackets are kept.
class FreeParser {
public:
    FreeParser(const QString& text, const QList<FreeColumn>& columns, const QString& dateFormat,
               QbeParams& params)
        : m_cur(text), m_columns(columns), m_dateFormat(dateFormat), m_params(params) {}

    QString parse() {
        if (m_cur.peek().type == Tok::End) {
            throw EQbeRefused(QStringLiteral("la expresión está vacía"));
        }
        Node n = disjunction();
        m_cur.expectEnd();
        if (!n.isCondition) {
            throw EQbeRefused(QStringLiteral("«%1» no es una condición").arg(n.sql));
        }
        return n.sql;
    }

private:
    struct Depth {
        explicit Depth(int& depth) : m_depth(depth) {
            if (++m_depth > kMaxDepth) {
                throw EQbeRefused(QStringLiteral("la expresión tiene demasiados niveles"));
            }
        }
        ~Depth() { --m_depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        int& m_depth;
    };

    static void requireCondition(const Node& n) {
        if (!n.isCondition) {
            throw EQbeRefused(QStringLiteral("«%1» no es una condición").arg(n.sql));
        }
    }
    void requireValue(const Node& n) const {
        if (n.isCondition) {
            throw EQbeRefused(QStringLiteral("una condición no puede usarse como valor"));
        }
    }

    QString bind(const Node& n, bool asDate, bool asText = false) {
        requireValue(n);
        // On a character column, codigo = 5 binds "5", so text is compared with text. This must
        // come before the next test, which would return the number as it stands because it has no
        // literal.
        if (n.isNumber && asText) {
            return m_params.addText(n.sql);
        }
        if (!n.hasLiteral) {
            return n.sql;
        }
        if (!asDate) {
            return m_params.addText(n.literal);
        }
        // The dialog's format goes first and wins where both fit: with "yyyy-dd-mm", '2020-03-04'
        // is 3 April.
        std::optional<QDate> date = readDate(n.literal, m_dateFormat);
        // A free expression is SQL the user writes: the standard's 'yyyy-mm-dd' reads
        // whatever the dialog's own format is.
        if (!date && isIsoDate(n.literal)) {
            date = readDate(n.literal, QStringLiteral("yyyy-mm-dd"));
        }
        if (!date) {
            throw EQbeRefused(dateRefusal(n.literal, m_dateFormat));
        }
        return m_params.addDate(*date);
    }

    static bool isIsoDate(const QString& text) {
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        return iso.match(text.trimmed()).hasMatch();
    }

    Node condition(const QString& sql) { return Node{sql, true, false, {}, false}; }
    Node value(const QString& sql) { return Node{sql, false, false, {}, false}; }

    // A lone operand passes up untouched, even a plain value, because brackets lead back here: in
    // "(precio + 1) * 2" the inner part is no condition. Both sides must be conditions once an OR
    // joins them.
    Node disjunction() {
        Depth depth(m_depth);
        Node left = conjunction();
        while (m_cur.take("or")) {
            requireCondition(left);
            Node right = conjunction();
            requireCondition(right);
            left = condition(left.sql + QStringLiteral(" OR ") + right.sql);
        }
        return left;
    }

    Node conjunction() {
        Node left = negation();
        while (m_cur.take("and")) {
            requireCondition(left);
            Node right = negation();
            requireCondition(right);
            left = condition(left.sql + QStringLiteral(" AND ") + right.sql);
        }
        return left;
    }

    // NOT covers the whole comparison after it: "not precio = 5" negates the equality. Repeated
    // NOTs recurse and so count against the depth.
    Node negation() {
        if (m_cur.take("not")) {
            Depth depth(m_depth);
            Node inner = negation();
            requireCondition(inner);
            return condition(QStringLiteral("NOT ") + inner.sql);
        }
        return predicate();
    }

    // Reads one comparison at most, so the second sign in "a = b = c" is left over and refused.
    // Without a comparison the value goes up as it is.
    Node predicate() {
        Node left = sum();
        const Token t = m_cur.peek();
        if (t.type == Tok::Op && isComparison(t.text)) {
            m_cur.next();
            Node right = sum();
            // The column may stand on either side, so the flags of both are joined before either
            // is bound. A date is bound as a single value under the operator as typed, without the
            // whole-day ranges OperatorParser builds.
            const bool asDate = left.isDateColumn || right.isDateColumn;
            const bool asText = left.isCharColumn || right.isCharColumn;
            const QString l = bind(left, asDate, asText);
            return condition(l + u' ' + t.text + u' ' + bind(right, asDate, asText));
        }
        if (isKeyword(t, "is")) {
            m_cur.next();
            const bool negated = m_cur.take("not");
            m_cur.expectKeyword("null");
            return condition(bind(left, false) + (negated ? QStringLiteral(" IS NOT NULL")
                                                          : QStringLiteral(" IS NULL")));
        }
        const bool negated = isKeyword(t, "not");
        // NOT is looked past but not consumed: unless LIKE, IN or BETWEEN follows, it stays for a
        // later step to refuse. The reference points into the cursor's list or at the local copy
        // t, so it survives the next() calls below.
        const Token& after = negated ? m_cur.peek(1) : t;
        if (isKeyword(after, "like") || isKeyword(after, "in") || isKeyword(after, "between")) {
            m_cur.next();
            if (negated) {
                m_cur.next();
            }
            const QString l = bind(left, false);
            const QString notText = negated ? QStringLiteral(" NOT") : QString();
            if (isKeyword(after, "like")) {
                return condition(l + notText + QStringLiteral(" LIKE ") + bind(sum(), false));
            }
            if (isKeyword(after, "in")) {
                m_cur.expect(Tok::Open, QStringLiteral("«(»"));
                QStringList items{bind(sum(), left.isDateColumn, left.isCharColumn)};
                while (m_cur.takeType(Tok::Comma)) {
                    items.append(bind(sum(), left.isDateColumn, left.isCharColumn));
                }
                m_cur.expect(Tok::Close, QStringLiteral("«)»"));
                return condition(l + notText + QStringLiteral(" IN (") +
                                 items.join(QStringLiteral(", ")) + u')');
            }
            // sum stops before AND and leaves it for expectKeyword; conjunction would take it as a
            // connector.
            const QString low = bind(sum(), left.isDateColumn, left.isCharColumn);
            m_cur.expectKeyword("and");
            const QString high = bind(sum(), left.isDateColumn, left.isCharColumn);
            return condition(l + notText + QStringLiteral(" BETWEEN ") + low +
                             QStringLiteral(" AND ") + high);
        }
        return left;
    }

    Node sum() {
        Node left = product();
        while (m_cur.peek().type == Tok::Op && (m_cur.peek().text == QStringLiteral("+") ||
                                                m_cur.peek().text == QStringLiteral("-") ||
                                                m_cur.peek().text == QStringLiteral("||"))) {
            const QString op = m_cur.next().text;
            // Bound in a statement of its own because C++ does not fix the order in which the
            // operands of + are evaluated: the right side's parameters could otherwise be added
            // first.
            const QString l = bind(left, false);
            left = value(l + u' ' + op + u' ' + bind(product(), false));
        }
        return left;
    }

    Node product() {
        Node left = unary();
        while (m_cur.peek().type == Tok::Op && (m_cur.peek().text == QStringLiteral("*") ||
                                                m_cur.peek().text == QStringLiteral("/"))) {
            const QString op = m_cur.next().text;
            const QString l = bind(left, false);
            left = value(l + u' ' + op + u' ' + bind(unary(), false));
        }
        return left;
    }

    Node unary() {
        if (m_cur.peek().type == Tok::Op && m_cur.peek().text == QStringLiteral("-")) {
            m_cur.next();
            Depth depth(m_depth);
            return value(u'-' + bind(unary(), false));
        }
        return primary();
    }

    Node primary() {
        const Token t = m_cur.next();
        switch (t.type) {
        case Tok::Number: {
            // The number test comes first, so an unquoted 20200315 stays a number even when the
            // dialog's format is "yyyymmdd"; quoted beside a date column it is read as a date.
            if (isPlainNumber(t.text)) {
                Node n = value(t.text);
                n.isNumber = true;
                return n;
            }
            // A date written without quotes, in the dialog's format.
            if (const std::optional<QDate> date = readDate(t.text, m_dateFormat)) {
                return value(m_params.addDate(*date));
            }
            throw EQbeRefused(QStringLiteral("«%1» no es un número ni una fecha con el formato %2")
                                  .arg(t.text, m_dateFormat));
        }
        case Tok::Text:
            return Node{QString(), false, false, t.text, true};
        case Tok::Open: {
            Node inner = disjunction();
            m_cur.expect(Tok::Close, QStringLiteral("«)»"));
            // The brackets have to enclose the parameter, so a literal is bound as text at this
            // point. Clearing the literal afterwards keeps a later bind from adding it a second
            // time.
            inner.sql = u'(' + (inner.hasLiteral ? bind(inner, false) : inner.sql) + u')';
            inner.literal.clear();
            inner.hasLiteral = false;
            return inner;
        }
        case Tok::Word:
            return word(t);
        default:
            throw EQbeRefused(QStringLiteral("no se esperaba %1").arg(shown(t)));
        }
    }

    Node word(const Token& t) {
        const QString upper = t.text.toUpper();
        // A word in front of a bracket must be one of the known functions; even a column name is
        // refused there. At least one argument is needed, but their number is not checked against
        // the function. bind rejects a condition as an argument.
        if (m_cur.peek().type == Tok::Open) {
            for (const char* f : kFunctions) {
                if (upper == QLatin1String(f)) {
                    m_cur.next();
                    Depth depth(m_depth);
                    QStringList args{bind(sum(), false)};
                    while (m_cur.takeType(Tok::Comma)) {
                        args.append(bind(sum(), false));
                    }
                    m_cur.expect(Tok::Close, QStringLiteral("«)»"));
                    return value(upper + u'(' + args.join(QStringLiteral(", ")) + u')');
                }
            }
            throw EQbeRefused(QStringLiteral("la función %1 no está permitida").arg(t.text));
        }
        // The standard date literal: DATE 'yyyy-mm-dd'.
        if (upper == QStringLiteral("DATE") && m_cur.peek().type == Tok::Text) {
            // DATE is a literal only in front of a quoted text, so a column of that name stays
            // usable elsewhere.
            const QString text = m_cur.next().text;
            const std::optional<QDate> date = readDate(text, QStringLiteral("yyyy-mm-dd"));
            if (!date) {
                throw EQbeRefused(dateRefusal(text, QStringLiteral("yyyy-mm-dd")));
            }
            return value(m_params.addDate(*date));
        }
        for (const char* r : kReserved) {
            if (upper == QLatin1String(r)) {
                throw EQbeRefused(QStringLiteral("no se esperaba «%1»").arg(t.text));
            }
        }
        for (const FreeColumn& c : m_columns) {
            const QString bare = c.reference.mid(c.reference.lastIndexOf(u'.') + 1);
            if (c.reference.compare(t.text, Qt::CaseInsensitive) == 0 ||
                bare.compare(t.text, Qt::CaseInsensitive) == 0) {
                // The SQL receives the column's stored reference, not the user's spelling of it.
                Node n{c.reference, false, c.kind == QStringLiteral("D"), {}, false};
                n.isCharColumn = c.character;
                return n;
            }
        }
        throw EQbeRefused(QStringLiteral("%1 no es un campo de la forma").arg(t.text));
    }

    Cursor m_cur;
    const QList<FreeColumn>& m_columns;
    QString m_dateFormat;
    QbeParams& m_params;
    int m_depth = 0;
};

} // namespace

// The parser keeps references to form and params, so both must live until parse returns; the
// parser itself ends with this statement.
QString operatorCondition(const QString& expression, const OperatorForm& form, QbeParams& params) {
    return OperatorParser(expression, form, params).parse();
}

// Uses a half-open range because the column may hold a time of day: for 15/03/2020, a value of
// 18:30 that day satisfies >= 15 March and < 16 March, where = would miss it. The brackets keep
// the pair together when it is joined to other conditions.
QString dayEquals(const QString& column, const QDate& date, QbeParams& params) {
    const QString from = params.addDate(date);
    const QString to = params.addDate(date.addDays(1));
    return u'(' + column + QStringLiteral(" >= ") + from + QStringLiteral(" AND ") + column +
           QStringLiteral(" < ") + to + u')';
}

QString freeCondition(const QString& expression, const QList<FreeColumn>& columns,
                      const QString& dateFormat, QbeParams& params) {
    return FreeParser(expression, columns, dateFormat, params).parse();
}

// Accepted text can go into the SQL unquoted, so the test is strict: ASCII digits, then at most
// one dot with digits on both sides. "12" and "12.50" pass; "12.", "1e5", "15/03" and the empty
// text do not. QChar::isDigit would also admit the digits of other scripts.
bool isPlainNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    qsizetype digits = 0;
    while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
        ++i;
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        qsizetype decimals = 0;
        while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
            ++i;
            ++decimals;
        }
        if (decimals == 0) {
            return false;
        }
    }
    return i == n;
}

} // namespace tarvik::qbe
