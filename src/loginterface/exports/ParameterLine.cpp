/*
 * Breaks a parameter line into tokens and converts single values taken from such text. TrimBlanks
 * defines what counts as blank, and SepararParametros relies on it both to clean tokens and to
 * notice that the line is used up. SplitClientVersion and StrToInt each work on one value and keep
 * no state.
 */
#include "ParameterLine.h"

#include "platform/core/Exception.h"

namespace tarvik {

namespace {

bool isBlankOrControl(QChar c) {
    return c.unicode() <= u' ';
}

} // namespace

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // For a text of three spaces first reaches 3 and equals last, so the second loop does not run
    // and the result is empty.
    while (first < last && isBlankOrControl(text.at(first))) {
        ++first;
    }
    while (last > first && isBlankOrControl(text.at(last - 1))) {
        --last;
    }
    return text.mid(first, last - first);
}

QStringList SepararParametros(QString& line) {
    QStringList tokens;
    while (!TrimBlanks(line).isEmpty()) {
        QString token;
        bool restarted = false;
        // The scan always restarts on the shortened line, so it cannot run past 32,767
        // characters the way a 16-bit position would.
        for (qsizetype at = 0; at < line.size() && !restarted; ++at) {
            const QChar c = line.at(at);
            if (c != u' ' && c != u'"') {
                token += c;
            }
            // A space ends the token, while a tab inside it stays part of it. The comparison
            // catches the last token, which has no space after it.
            if (c == u' ' || TrimBlanks(token) == TrimBlanks(line)) {
                tokens.append(TrimBlanks(token));
                // The untrimmed token is looked up, so control characters at its end leave the
                // line with it.
                const qsizetype found = line.indexOf(token);
                if (found >= 0) {
                    line.remove(found, token.size());
                }
                line = TrimBlanks(line);
                restarted = true;
            } else if (c == u'"') {
                line.remove(0, 1);
                const qsizetype closing = line.indexOf(u'"');
                // Without a closing quote the whole rest of the line becomes the token.
                token = closing < 0 ? line : line.left(closing);
                tokens.append(TrimBlanks(token));
                line = closing < 0 ? QString() : TrimBlanks(line.mid(closing + 1));
                restarted = true;
            }
        }
        if (!restarted) {
            // Only reachable with characters the trim keeps apart from the token;
            // the rest is one token so that the line always ends up empty.
            tokens.append(TrimBlanks(token));
            line.clear();
        }
    }
    return tokens;
}

ClientVersion SplitClientVersion(const QString& text) {
    const qsizetype first = text.indexOf(u';');
    if (first < 0) {
        return {text, QString()};
    }
    // For "4.2;D;x" first is 3 and second is 5, so the date is the single character D.
    const qsizetype second = text.indexOf(u';', first + 1);
    const qsizetype dateEnd = second < 0 ? text.size() : second;
    return {text.left(first), text.mid(first + 1, dateEnd - first - 1)};
}

int StrToInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Overflow clears ok as well: 2147483647 converts, 2147483648 throws, and so does an empty
    // text.
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(text));
    }
    return value;
}

} // namespace tarvik
