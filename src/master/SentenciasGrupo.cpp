/*
 * Builds the SQL text of a group delete or group update by cutting the main query's command text
 * into table, alias and condition. partes does the cutting, readsOneTable decides whether the
 * result can be used, and quitarAlias adapts the condition to a statement that names the table
 * without its alias. For an update, BuildSetClause checks and formats the typed values and
 * BuildUpdateStatement places its text between table and condition, while dates stay apart as
 * parameters. Other functions serve the log and the binding of values. Nothing is kept between
 * calls, and the builders report a refusal by throwing Exception.
 */
#include "SentenciasGrupo.h"

#include "master/GnUpdate.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Params.h"
#include "platform/db/SqlScanner.h"

#include <QRegularExpression>
#include <climits>

namespace tarvik::SentenciasGrupo {

namespace {

const QString kUnaTabla = QStringLiteral("La consulta principal debe ser de una única tabla.");
const QString kSinCondiciones = QStringLiteral("La consulta principal no tiene condiciones.");

// The characters that can stand inside a longer name or marker. Counting the dot means that a
// prefix which follows another qualifier is not taken for the alias.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'.' || c == u':';
}

// Doubles each inner quote so that it cannot end the literal early: O'Neil becomes 'O''Neil'.
QString literal(const QString& value) {
    QString doubled = value;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// The parts must come from this same command text. An empty table name, as partes returns without
// a FROM, also counts as a refusal.
bool readsOneTable(const QString& commandText, const PartesConsulta& p) {
    return !p.tabla.isEmpty() && !p.tablas.contains(u',') &&
           !commandText.contains(QLatin1String("JOIN"), Qt::CaseInsensitive);
}

} // namespace

qsizetype buscarPalabra(const QString& text, const QString& keyword, qsizetype from) {
    return indexOfSqlPhrase(text, keyword, std::max<qsizetype>(from, 0));
}

// For "SELECT * FROM CLIENTES C WHERE C.ID = 5 ORDER BY C.ID" this gives tablas "CLIENTES C",
// tabla "CLIENTES", alias "C" and condicion "WHERE C.ID = 5".
PartesConsulta partes(const QString& commandText) {
    PartesConsulta p;
    const qsizetype from = buscarPalabra(commandText, QStringLiteral("FROM"));
    if (from < 0) {
        return p;
    }
    const qsizetype where = buscarPalabra(commandText, QStringLiteral("WHERE"), from + 4);
    // Searching from WHERE onwards keeps order at or after where, so the length computed for the
    // condition cannot be negative.
    qsizetype order =
        buscarPalabra(commandText, QStringLiteral("ORDER BY"), where >= 0 ? where : from + 4);
    const qsizetype tablesEnd = where >= 0 ? where : (order >= 0 ? order : commandText.size());
    p.tablas = commandText.mid(from + 4, tablesEnd - from - 4).trimmed();
    if (where >= 0) {
        p.condicion =
            commandText.mid(where, (order >= 0 ? order : commandText.size()) - where).trimmed();
    }
    // With several tables this split means little: "A, B" leaves "A," as the table. Callers
    // therefore run readsOneTable before they use tabla or alias.
    const qsizetype blank = p.tablas.indexOf(QRegularExpression(QStringLiteral("\\s")));
    if (blank < 0) {
        p.tabla = p.tablas;
    } else {
        p.tabla = p.tablas.left(blank).trimmed();
        p.alias = p.tablas.mid(blank).trimmed();
        if (p.alias.startsWith(QLatin1String("AS "), Qt::CaseInsensitive)) {
            p.alias = p.alias.mid(3).trimmed();
        }
    }
    return p;
}

bool EsConsultaUnaTabla(const QString& commandText) {
    return readsOneTable(commandText, partes(commandText));
}

QString quitarAlias(const QString& condition, const QString& alias) {
    // Inside a sub-query a prefix may be what tells the outer table's columns from the inner ones,
    // so the text is returned unchanged.
    if (alias.isEmpty() || condition.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        return condition;
    }
    const QString prefix = alias + u'.';
    QString result;
    result.reserve(condition.size());
    for (const SqlPiece& piece : sqlPieces(condition)) {
        if (piece.kind != SqlPiece::Kind::Code) {
            result += piece.text;
            continue;
        }
        const QStringView code = piece.text;
        qsizetype i = 0;
        while (i < code.size()) {
            // Looks back in the original code, not in the result. With alias C, "C.ID" becomes
            // "ID", "ABC.X" stays because a B precedes the C, and "C.C.ID" loses just its first
            // prefix, as the second follows a dot.
            if ((i == 0 || !isNameChar(code[i - 1])) &&
                code.mid(i, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0) {
                i += prefix.size();
                continue;
            }
            result += code[i];
            ++i;
        }
    }
    return result;
}

QStringList GenerarSqlBorrado(const QString& commandText) {
    const PartesConsulta p = partes(commandText);
    if (!readsOneTable(commandText, p)) {
        throw Exception(kUnaTabla);
    }
    // Without a condition the delete would take every row of the table, so it is refused.
    if (p.condicion.isEmpty()) {
        throw Exception(kSinCondiciones);
    }
    // The ORDER BY was already left out by partes. The example query there gives " DELETE " and
    // "CLIENTES WHERE ID = 5".
    return {QStringLiteral(" DELETE "), p.tabla + u' ' + quitarAlias(p.condicion, p.alias)};
}

// Accepts "5.", ".5" and "-3", but not ".", "1,5" or "1e5". BuildSetClause writes numbers
// unquoted, so this pattern limits which characters reach the statement that way.
bool esNumero(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch();
}

std::optional<QDateTime> leerFecha(const QString& text) {
    const QString trimmed = text.trimmed();
    if (const std::optional<QDate> date = TryStrToDate(trimmed)) {
        return QDateTime(*date, QTime(0, 0));
    }
    // The last blank separates the time, so a date format that itself contains blanks still works.
    // With a day/month/year format, "15/03/2024 8:30" splits into the date and "8:30", which fails
    // "H:mm:ss" and is then read by "H:mm".
    const qsizetype blank = trimmed.lastIndexOf(u' ');
    if (blank < 0) {
        return std::nullopt;
    }
    const std::optional<QDate> date = TryStrToDate(trimmed.left(blank).trimmed());
    const QString timeText = trimmed.mid(blank + 1);
    QTime time = QTime::fromString(timeText, QStringLiteral("H:mm:ss"));
    if (!time.isValid()) {
        time = QTime::fromString(timeText, QStringLiteral("H:mm"));
    }
    if (!date || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(*date, time);
}

QString validarValor(const TArregloCampos& row) {
    const QString value = row.lStValoCampo.trimmed();
    const QString& field = row.lStDescCampo.isEmpty() ? row.lStNombCampo : row.lStDescCampo;
    if (value.isEmpty()) {
        return {};
    }
    if (row.lStTipoCampo == u"N") {
        if (!esNumero(value)) {
            return QStringLiteral("El valor de %1 debe ser un número.").arg(field);
        }
        const TFieldType type = row.lTipoDato;
        if (type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
            type == TFieldType::ftLargeint) {
            bool whole = false;
            // Stricter than esNumero: "12.0" passes there and is refused here. A number too large
            // for 64 bits also fails at this point and gets the whole-number message.
            const qlonglong number = value.toLongLong(&whole);
            if (!whole) {
                return QStringLiteral("El valor de %1 debe ser un número entero.").arg(field);
            }
            const qlonglong limit = type == TFieldType::ftSmallint  ? 32767
                                    : type == TFieldType::ftInteger ? 2147483647LL
                                                                    : LLONG_MAX;
            // The lower bound lies one further from zero than the upper: -32768 to 32767 for a
            // small integer. Writing it as -limit - 1 also reaches the 64-bit minimum without
            // overflow.
            if (number > limit || number < -limit - 1) {
                return QStringLiteral("El valor de %1 está fuera del rango de la columna.")
                    .arg(field);
            }
        }
        return {};
    }
    if (row.lStTipoCampo == u"S") {
        // Counts the trimmed value, the same text that BuildSetClause writes, in QString's UTF-16
        // units.
        if (row.lInTamano > 0 && value.size() > row.lInTamano) {
            return QStringLiteral("El valor de %1 admite a lo sumo %2 caracteres.")
                .arg(field)
                .arg(row.lInTamano);
        }
        return {};
    }
    if (row.lStTipoCampo == u"D" && !leerFecha(value)) {
        return QStringLiteral("El valor de %1 no es una fecha válida (%2).")
            .arg(field, FormatSettings().ShortDateFormat);
    }
    return {};
}

// One refused value throws and gives up the whole clause. A price of 5 and a name O'Neil give "set
// PRECIO = 5,  NOMBRE = 'O''Neil'".
ClausulaSet BuildSetClause(const QList<TArregloCampos>& rows) {
    ClausulaSet set;
    for (const TArregloCampos& row : rows) {
        const QString& type = row.lStTipoCampo;
        if (row.lStValoCampo.isEmpty() || (type != u"N" && type != u"S" && type != u"D")) {
            continue;
        }
        const QString refusal = validarValor(row);
        if (!refusal.isEmpty()) {
            throw Exception(refusal);
        }
        const QString name = row.lStNombCampo.trimmed();
        QString value;
        if (type == u"N") {
            value = row.lStValoCampo.trimmed();
        } else if (type == u"S") {
            value = literal(row.lStValoCampo.trimmed());
        } else {
            // The parameter is stored without the colon and the text carries it: field Fecha_Alta
            // is stored as PUPD_FECHA_ALTA and written as :PUPD_FECHA_ALTA.
            const QString marker = QStringLiteral("PUPD_") + name.toUpper();
            set.params.append({marker, TFieldType::ftDateTime, *leerFecha(row.lStValoCampo)});
            value = u':' + marker;
        }
        set.texto += set.texto.isEmpty() ? QStringLiteral("set ") : QStringLiteral(", ");
        set.texto += u' ' + name + QStringLiteral(" = ") + value;
    }
    return set;
}

QString SentenciaConValores(const QString& statement, const ParamList& values) {
    // Letter case is ignored and the first match wins; nullptr leaves the marker in the text as it
    // is.
    const auto valueOf = [&values](const QString& name) -> const ParamValue* {
        for (const ParamValue& p : values) {
            if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
                return &p;
            }
        }
        return nullptr;
    };
    const auto sqlLiteral = [](const QVariant& v) -> QString {
        if (isNullValue(v)) {
            return QStringLiteral("NULL");
        }
        switch (v.typeId()) {
        case QMetaType::QDateTime:
            // Dates take one fixed form whatever the session's date format, so the logged text
            // reads the same for everyone.
            return literal(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        case QMetaType::QDate:
            return literal(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        case QMetaType::Bool:
            // QVariant would turn a boolean into "true" or "false", hence the explicit digits.
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::Double:
            return v.toString();
        default:
            return literal(v.toString());
        }
    };
    // The markers the server binds, read as it reads them: values go where it put them.
    QString result;
    result.reserve(statement.size());
    qsizetype at = 0;
    for (const SqlParameter& marker : sqlParameters(statement)) {
        // at marks the end of the statement text already handled. A marker without a value does
        // not move it, so the next copy carries that marker along: with P1 = 5 alone, "ID = :P1
        // AND X = :P2" becomes "ID = 5 AND X = :P2". Inserted values are not scanned again, so a
        // colon inside one is harmless to the result.
        if (const ParamValue* p = valueOf(marker.name)) {
            result += QStringView(statement).mid(at, marker.position - at);
            result += sqlLiteral(p->value);
            at = marker.position + marker.length;
        }
    }
    result += QStringView(statement).mid(at);
    return result;
}

QString BuildUpdateStatement(const QString& commandText, const QString& setClause) {
    QString text;
    // "\r\n" comes first in the pattern so that it counts as one break. The blank added after each
    // line keeps the words on both sides of a break apart.
    for (const QString& line :
         commandText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        text += line.trimmed() + u' ';
    }
    const PartesConsulta p = partes(text);
    if (!readsOneTable(text, p)) {
        throw Exception(kUnaTabla);
    }
    // With the clause "set  ZONA = 3", the query "SELECT * FROM CLIENTES C WHERE C.ID = 5" gives
    // "Update CLIENTES set  ZONA = 3 WHERE ID = 5".
    return QStringLiteral("Update ") + p.tabla + u' ' + setClause + u' ' +
           quitarAlias(p.condicion, p.alias);
}

QString TablaDeSentencia(const QString& statement, const QString& type) {
    // The word patterns below match capitals only, so the text must be raised first; the table
    // name therefore comes back in capitals too.
    QString text = statement.toUpper();
    const bool remove = type == u"D";
    const qsizetype cut =
        buscarPalabra(text, remove ? QStringLiteral("WHERE") : QStringLiteral("SET"));
    if (cut >= 0) {
        text.truncate(cut);
    }
    static const QRegularExpression deleteWords(QStringLiteral("\\b(DELETE|FROM)\\b"));
    static const QRegularExpression updateWords(QStringLiteral("\\b(UPDATE|FROM)\\b"));
    // After the cut just the verb, an optional FROM and the table are left: " DELETE CLIENTES
    // WHERE ID = 5" ends as "CLIENTES".
    text.remove(remove ? deleteWords : updateWords);
    return text.simplified();
}

ParamList parametrosUsados(const QString& statement, const TParams& params) {
    TParams markers;
    markers.ParseSQL(statement, true);
    ParamList used;
    for (int i = 0; i < markers.Count(); ++i) {
        const QString name = markers[i].Name();
        // A marker unknown to params is left out, so the list can be shorter than the statement's
        // markers. The values of the PUPD_ markers come from ClausulaSet.params instead.
        if (const TParam* p = params.FindParam(name)) {
            used.append({p->Name(), p->DataType(), p->Value()});
        }
    }
    return used;
}

} // namespace tarvik::SentenciasGrupo
