/*
 * Turns a command text with named parameters into positional SQL and binds values to it.
 * parseParameters produces the text and the list of names, boundValues makes one value per name in
 * that order, and prepareAndBind joins the two on a query. The order of names is what ties them
 * together, so text and list must come from the same parse.
 */
#include "SqlText.h"

#include "Engine.h"

#include "platform/core/Exception.h"
#include "platform/db/IAppServer.h"

#include <QSqlError>

namespace tarvik::appserver {

ParsedStatement parseParameters(const QString& commandText, MarkerStyle style) {
    ParsedStatement out;
    out.sql.reserve(commandText.size());
    const QList<SqlParameter> parameters = sqlParameters(commandText);
    qsizetype next = 0;
    for (const SqlPiece& piece : sqlPieces(commandText)) {
        if (piece.kind == SqlPiece::Kind::Comment) {
            // Comments go: the driver layer would read a ":word" in them as a parameter.
            out.sql += u' ';
            continue;
        }
        qsizetype at = piece.position;
        const qsizetype end = piece.position + piece.text.size();
        // Pieces and parameters both run in text order, so next never goes back. With numbered
        // markers, "A = :X OR B = :X" becomes "A = $1 OR B = $2" and names holds X twice.
        for (; next < parameters.size() && parameters[next].position < end; ++next) {
            const SqlParameter& parameter = parameters[next];
            out.sql += QStringView(commandText).mid(at, parameter.position - at);
            out.names.append(parameter.name);
            if (style == MarkerStyle::Numbered) {
                // The name was appended just before, so the size is already this marker's number,
                // starting at 1.
                out.sql += u'$' + QString::number(out.names.size());
            } else {
                out.sql += u'?';
            }
            at = parameter.position + parameter.length;
        }
        out.sql += QStringView(commandText).mid(at, end - at);
    }
    return out;
}

namespace {
// Drops one leading colon; if a name occurs twice in params, the first one wins.
const ParamValue* findParam(const ParamList& params, const QString& name) {
    for (const ParamValue& p : params) {
        QStringView pn(p.name);
        if (pn.startsWith(u':')) {
            pn = pn.mid(1);
        }
        if (pn.compare(name, Qt::CaseInsensitive) == 0) {
            return &p;
        }
    }
    return nullptr;
}

// Memo, text and unknown types all fall to the default and give a string null.
QMetaType nullType(TFieldType type) {
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return QMetaType::fromType<int>();
    case TFieldType::ftLargeint:
        return QMetaType::fromType<qlonglong>();
    case TFieldType::ftBoolean:
        return QMetaType::fromType<bool>();
    case TFieldType::ftFloat:
        return QMetaType::fromType<double>();
    case TFieldType::ftDate:
        return QMetaType::fromType<QDate>();
    case TFieldType::ftTime:
        return QMetaType::fromType<QTime>();
    case TFieldType::ftDateTime:
        return QMetaType::fromType<QDateTime>();
    case TFieldType::ftBlob:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}
} // namespace

QVariantList boundValues(const ParsedStatement& statement, const ParamList& params,
                         const QString& originalText) {
    QVariantList values;
    for (int i = 0; i < statement.names.size(); ++i) {
        const QString& name = statement.names[i];
        const ParamValue* p = findParam(params, name);
        QVariant value;
        if (p != nullptr) {
            try {
                // A value of undeclared type is bound as it came; the others are converted to
                // their declared type.
                value =
                    p->type == TFieldType::ftUnknown ? p->value : toFieldValue(p->type, p->value);
            } catch (const EConvertError& e) {
                throw EServerError({QStringLiteral("Valor no válido para el parámetro %1: %2")
                                        .arg(name, e.message()),
                                    QString(), originalText});
            }
            // Replaced by a null that carries a type, so the driver can tell what kind of null it
            // binds.
            if (isNullValue(value)) {
                value = QVariant(nullType(p->type));
            }
        }
        values.append(value);
    }
    return values;
}

void prepareAndBind(QSqlQuery& query, const ParsedStatement& statement, const ParamList& params,
                    const QString& failureMessage, const QString& originalText) {
    // Values are converted before the prepare, so a bad value throws before the query is touched.
    const QVariantList values = boundValues(statement, params, originalText);
    if (!query.prepare(statement.sql)) {
        throw EServerError({failureMessage, engineText(query.lastError()), originalText});
    }
    for (int i = 0; i < values.size(); ++i) {
        // Bound by position from 0, which gives a repeated name its value at every marker.
        query.bindValue(i, values[i]);
    }
}

} // namespace tarvik::appserver
