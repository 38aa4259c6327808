#include "SqlText.h"

#include "Engine.h"

#include "platform/core/Exception.h"
#include "platform/db/IAppServer.h"

#include <QSqlError>

namespace tarvik::appserver {

namespace {
bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Calls onCode for every run of text outside quotes and comments and onQuoted for
// the rest, so both parsers skip literals the same way.
template <typename Code, typename Quoted>
void scan(const QString& text, Code onCode, Quoted onQuoted) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        qsizetype end = i;
        if (c == u'\'' || c == u'"') {
            end = i + 1;
            while (end < n) {
                if (text[end] == c) {
                    if (end + 1 < n && text[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            end = text.indexOf(u'\n', i);
            end = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            end = text.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else {
            while (end < n) {
                const QChar d = text[end];
                if (d == u'\'' || d == u'"' ||
                    (d == u'-' && end + 1 < n && text[end + 1] == u'-') ||
                    (d == u'/' && end + 1 < n && text[end + 1] == u'*')) {
                    break;
                }
                ++end;
            }
            onCode(QStringView(text).mid(i, end - i));
            i = end;
            continue;
        }
        onQuoted(QStringView(text).mid(i, end - i));
        i = end;
    }
}
} // namespace

ParsedStatement parseParameters(const QString& commandText, MarkerStyle style) {
    ParsedStatement out;
    out.sql.reserve(commandText.size());
    scan(
        commandText,
        [&](QStringView code) {
            const qsizetype n = code.size();
            for (qsizetype i = 0; i < n; ++i) {
                const QChar c = code[i];
                if (c == u':' && i + 1 < n && code[i + 1] == u':') {
                    out.sql += QLatin1String("::");
                    ++i;
                    continue;
                }
                if (c == u':' && i + 1 < n && isNameStart(code[i + 1])) {
                    qsizetype end = i + 1;
                    while (end < n && isNameChar(code[end])) {
                        ++end;
                    }
                    out.names.append(code.mid(i + 1, end - i - 1).toString());
                    if (style == MarkerStyle::Numbered) {
                        out.sql += u'$' + QString::number(out.names.size());
                    } else {
                        out.sql += u'?';
                    }
                    i = end - 1;
                    continue;
                }
                out.sql += c;
            }
        },
        [&](QStringView quoted) {
            // Comments go: the driver layer would read a ":word" in them as a parameter.
            const bool comment = quoted.startsWith(u"--") || quoted.startsWith(u"/*");
            out.sql += comment ? QStringView(u" ") : quoted;
        });
    return out;
}

namespace {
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
                value =
                    p->type == TFieldType::ftUnknown ? p->value : toFieldValue(p->type, p->value);
            } catch (const EConvertError& e) {
                throw EServerError({QStringLiteral("Valor no válido para el parámetro %1: %2")
                                        .arg(name, e.message()),
                                    QString(), originalText});
            }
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
    const QVariantList values = boundValues(statement, params, originalText);
    if (!query.prepare(statement.sql)) {
        throw EServerError({failureMessage, engineText(query.lastError()), originalText});
    }
    for (int i = 0; i < values.size(); ++i) {
        query.bindValue(i, values[i]);
    }
}

QStringList sqlWords(const QString& text) {
    QStringList words;
    scan(
        text,
        [&](QStringView code) {
            qsizetype i = 0;
            const qsizetype n = code.size();
            while (i < n) {
                if (!isNameStart(code[i])) {
                    ++i;
                    continue;
                }
                qsizetype end = i;
                while (end < n && isNameChar(code[end])) {
                    ++end;
                }
                // A parameter name is not a word of the statement.
                if (i == 0 || code[i - 1] != u':') {
                    words.append(code.mid(i, end - i).toString().toUpper());
                }
                i = end;
            }
        },
        [&](QStringView quoted) {
            if (quoted.startsWith(u'"') && quoted.size() >= 2) {
                words.append(quoted.mid(1, quoted.size() - 2).toString().toUpper());
            }
        });
    return words;
}

QString firstKeyword(const QString& text) {
    const QStringList words = sqlWords(text);
    return words.isEmpty() ? QString() : words.first();
}

} // namespace tarvik::appserver
