/*
 * Builds the condition for a column link and packs it into the link's scrambled parameter.
 * BuildWebLink() unscrambles what follows "Q=", puts the company into the third "&" part, appends
 * the condition in double quotes and scrambles the result again, so ScrambleParam() and
 * UnscrambleParam() must stay exact inverses in order and offset.
 */
#include "GridLinks.h"

#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "platform/db/Field.h"

namespace tarvik {

namespace {

QString sqlText(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

QString ScrambleParam(const QString& text) {
    const qsizetype length = text.size();
    QString out;
    out.reserve(length * 3);
    const auto number = [&](qsizetype position) {
        // The offset keeps small codes at three digits, and 899 is the largest code that still
        // fits. A euro sign, code 8364, becomes "?" and travels as 163.
        int code = text.at(position - 1).unicode() + kLinkScrambleOffset;
        if (code > 999) {
            code = u'?' + kLinkScrambleOffset;
        }
        out += QString::number(code);
    };
    // Even positions go first in rising order, then odd ones in falling order. "ABC" is sent as B,
    // C, A: "166167165".
    for (qsizetype j = 2; j <= length; j += 2) {
        number(j);
    }
    for (qsizetype j = length % 2 == 1 ? length : length - 1; j >= 1; j -= 2) {
        number(j);
    }
    return out;
}

QString UnscrambleParam(const QString& digits) {
    const qsizetype n = digits.size() / 3;
    QList<QChar> codes;
    codes.reserve(n);
    for (qsizetype m = 0; m < n; ++m) {
        const QString group = digits.mid(m * 3, 3);
        // toInt() would also take a sign or a leading space, so each character is checked first.
        bool ok = std::all_of(group.begin(), group.end(), [](QChar c) { return c.isDigit(); });
        const int value = ok ? group.toInt(&ok) : 0;
        if (!ok) {
            throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(group));
        }
        codes.append(QChar(char16_t(std::max(0, value - kLinkScrambleOffset))));
    }
    QString out;
    out.reserve(n);
    for (qsizetype j = 1; j <= n; ++j) {
        // Odd positions are taken from the end of the codes and even ones from the start. For B,
        // C, A this gives A, B, C.
        const QChar c = j % 2 == 1 ? codes.at(n - (j - 1) / 2 - 1) : codes.at(j / 2 - 1);
        if (c == QLatin1Char('~')) {
            break;
        }
        out += c;
    }
    return out;
}

QString LinkCondition(const TField* field, const QString& fieldName, const QString& value) {
    if (value.isEmpty()) {
        return {};
    }
    // Without a field the value is treated as text, which keeps the numeric cases, where the field
    // is dereferenced, out of reach.
    const TFieldType type = field ? field->DataType() : TFieldType::ftString;
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo:
        // Both arguments go into one arg() call, so a "%1" inside the value stays plain text.
        return QStringLiteral("AND UPPER(%1) = UPPER (%2)").arg(fieldName, sqlText(value));
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return QStringLiteral("AND %1=%2").arg(fieldName, QString::number(field->AsLargeInt()));
    case TFieldType::ftFloat:
        // Seventeen significant digits are enough to give back the same double.
        return QStringLiteral("AND %1=%2")
            .arg(fieldName, QString::number(field->AsFloat(), 'g', 17));
    default:
        return QStringLiteral("AND %1=%2").arg(fieldName, sqlText(value));
    }
}

QString BuildWebLink(const QString& link, const QString& condition, qint16 company) {
    const qsizetype at = link.indexOf(QLatin1String("Q="), 0, Qt::CaseInsensitive);
    if (at < 0) {
        throw Exception(QStringLiteral("El vínculo \"%1\" no tiene el parámetro Q=").arg(link));
    }
    const QString prefix = link.left(at + 2);
    const QString plain = UnscrambleParam(link.mid(at + 2));

    TStringList parts(plain.split(QLatin1Char('&')));
    QString third = parts[2];
    qsizetype run = 0;
    while (run < third.size() && third.at(run).isDigit()) {
        ++run;
    }
    // With company 7, a third part of "12" becomes "7"; a part that does not start with a digit is
    // kept.
    if (run > 0) {
        third.replace(third.left(run), QString::number(company));
        parts.setStrings(2, third);
    }
    QString joined = parts.lines().join(QLatin1Char('&')).trimmed();
    const qsizetype ampersands = joined.count(QLatin1Char('&'));
    // Up to five ampersands, the condition becomes a further part; with more, it is joined to the
    // last part by a space.
    joined += (ampersands > 5 ? QStringLiteral(" \"") : QStringLiteral("&\"")) + condition +
              QLatin1Char('"');
    return prefix + ScrambleParam(joined);
}

} // namespace tarvik
