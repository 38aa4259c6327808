#include "FormatFloat.h"

#include "FormatSettings.h"

#include <QStringList>
#include <cmath>

namespace tarvik {

namespace {

// The sections of a format, quotes kept.
QStringList sections(const QString& format) {
    QStringList result{QString()};
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            result << QString();
            continue;
        }
        result.last() += c;
    }
    return result;
}

QString formatSection(const QString& section, double value, bool withSign) {
    // Placeholders and the literal text around them.
    int first = -1;
    int last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0) {
                first = i;
            }
            last = i;
        }
    }
    auto literal = [](const QString& text) {
        QString out;
        QChar q;
        for (QChar c : text) {
            if (!q.isNull()) {
                if (c == q) {
                    q = QChar();
                } else {
                    out += c;
                }
            } else if (c == u'"' || c == u'\'') {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    if (first < 0) {
        return literal(section);
    }
    const QString prefix = literal(section.left(first));
    const QString suffix = literal(section.mid(last + 1));
    const QString body = section.mid(first, last - first + 1);
    const int point = int(body.indexOf(u'.'));
    const QString whole = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point + 1);
    const int minWhole = int(whole.count(u'0'));
    const bool grouping = whole.contains(u',');
    const int maxDecimals = int(fraction.count(u'0') + fraction.count(u'#'));
    int minDecimals = 0;
    for (int i = 0; i < fraction.size(); ++i) {
        if (fraction.at(i) == u'0') {
            minDecimals = int(fraction.left(i + 1).count(u'0') + fraction.left(i + 1).count(u'#'));
        }
    }

    const double scale = std::pow(10.0, maxDecimals);
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString intPart = digits.section(u'.', 0, 0);
    QString decPart = maxDecimals > 0 ? digits.section(u'.', 1, 1) : QString();
    while (decPart.size() > minDecimals && decPart.endsWith(u'0')) {
        decPart.chop(1);
    }
    if (intPart == QStringLiteral("0") && minWhole == 0) {
        intPart.clear();
    }
    while (intPart.size() < minWhole) {
        intPart.prepend(u'0');
    }
    if (grouping) {
        const QChar separator = FormatSettings().ThousandSeparator;
        for (qsizetype at = intPart.size() - 3; at > 0; at -= 3) {
            intPart.insert(at, separator);
        }
    }
    QString number = intPart;
    if (!decPart.isEmpty()) {
        number += FormatSettings().DecimalSeparator + decPart;
    }
    const bool negative = withSign && value < 0 && (rounded != 0.0);
    return (negative ? QStringLiteral("-") : QString()) + prefix + number + suffix;
}

} // namespace

QString FormatFloat(const QString& format, double value) {
    if (format.isEmpty()) {
        return QString::number(value, 'g', 15).replace(u'.', FormatSettings().DecimalSeparator);
    }
    const QStringList parts = sections(format);
    if (value < 0 && parts.size() >= 2 && !parts.at(1).isEmpty()) {
        return formatSection(parts.at(1), value, false);
    }
    if (value == 0 && parts.size() >= 3 && !parts.at(2).isEmpty()) {
        return formatSection(parts.at(2), value, false);
    }
    return formatSection(parts.at(0), value, true);
}

} // namespace tarvik

namespace tarvik {

QString ShortestNumberText(double value) {
    QString text;
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21) {
        text = QString::number(value, 'f', 0);
        if (text == u"-0") {
            text = QStringLiteral("0");
        }
    } else {
        text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    return text.replace(u'.', FormatSettings().DecimalSeparator);
}

} // namespace tarvik
