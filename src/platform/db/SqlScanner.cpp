/*
 * Cuts SQL text into code, quoted and comment pieces, and finds words, phrases and parameters in
 * them. sqlWordsAt and sqlParameters both walk the result of sqlPieces, so the rules for quotes
 * and comments live there alone, and the word and phrase searches work on the word list. Positions
 * refer to the whole text, not to a piece. Nothing is cached: each call scans the text again.
 */
#include "SqlScanner.h"

#include <algorithm>

namespace tarvik {

namespace {
bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}
bool startsComment(QStringView text, qsizetype i) {
    return i + 1 < text.size() &&
           ((text[i] == u'-' && text[i + 1] == u'-') || (text[i] == u'/' && text[i + 1] == u'*'));
}
} // namespace

// The pieces are views into `text`, so the string must outlive the list and stay unchanged while
// the list is used.
QList<SqlPiece> sqlPieces(const QString& text) {
    QList<SqlPiece> pieces;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        // Every piece takes at least one character, which guarantees that the loop ends.
        qsizetype end = i + 1;
        SqlPiece::Kind kind = SqlPiece::Kind::Code;
        if (c == u'\'' || c == u'"') {
            kind = SqlPiece::Kind::Quoted;
            while (end < n) {
                if (text[end] == c) {
                    // A doubled quote stays inside the literal: in 'it''s' the pair at 3 and 4 is
                    // stepped over, and the piece is all 7 characters. A quote that is not closed
                    // runs to the end of the text.
                    if (end + 1 < n && text[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (startsComment(text, i)) {
            kind = SqlPiece::Kind::Comment;
            if (c == u'-') {
                // The line break is not part of the comment; it starts the next code piece.
                end = text.indexOf(u'\n', i);
                end = end < 0 ? n : end;
            } else {
                end = text.indexOf(QLatin1String("*/"), i + 2);
                end = end < 0 ? n : end + 2;
            }
        } else {
            while (end < n && text[end] != u'\'' && text[end] != u'"' &&
                   !startsComment(text, end)) {
                ++end;
            }
        }
        pieces.append({kind, QStringView(text).mid(i, end - i), i});
        i = end;
    }
    return pieces;
}

QList<SqlWord> sqlWordsAt(const QString& text) {
    QList<SqlWord> words;
    // Counted across pieces, so a literal or comment inside parentheses does not reset it.
    int depth = 0;
    for (const SqlPiece& piece : sqlPieces(text)) {
        if (piece.kind == SqlPiece::Kind::Quoted) {
            // Single-quoted literals give no word. The size test keeps out a lone quote at the end
            // of the text, which has nothing inside.
            if (piece.text.startsWith(u'"') && piece.text.size() >= 2) {
                words.append({piece.text.mid(1, piece.text.size() - 2).toString().toUpper(),
                              piece.position, piece.text.size(), depth});
            }
            continue;
        }
        if (piece.kind != SqlPiece::Kind::Code) {
            continue;
        }
        const QStringView code = piece.text;
        const qsizetype n = code.size();
        qsizetype i = 0;
        while (i < n) {
            if (code[i] == u'(') {
                ++depth;
            } else if (code[i] == u')') {
                // A surplus ")" must not push the depth below 0, or the words after it would no
                // longer count as top level.
                depth = std::max(0, depth - 1);
            }
            if (!isNameStart(code[i])) {
                // A number's letters ("1e3") are not a word either.
                if (code[i].isDigit()) {
                    while (i < n && isNameChar(code[i])) {
                        ++i;
                    }
                    continue;
                }
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < n && isNameChar(code[end])) {
                ++end;
            }
            // One colon right before the name marks a parameter, two mark a cast: ":ID" gives no
            // word, while "x::text" gives X and TEXT.
            const bool parameter = i > 0 && code[i - 1] == u':' && (i < 2 || code[i - 2] != u':');
            if (!parameter) {
                words.append({code.mid(i, end - i).toString().toUpper(), piece.position + i,
                              end - i, depth});
            }
            i = end;
        }
    }
    return words;
}

QStringList sqlWords(const QString& text) {
    QStringList words;
    for (const SqlWord& word : sqlWordsAt(text)) {
        words.append(word.word);
    }
    return words;
}

QString firstSqlKeyword(const QString& text) {
    const QList<SqlWord> words = sqlWordsAt(text);
    return words.isEmpty() ? QString() : words.first().word;
}

qsizetype indexOfSqlWord(const QString& text, QStringView word, qsizetype from, SqlDepth depth) {
    for (const SqlWord& found : sqlWordsAt(text)) {
        if (found.position >= from && (depth == SqlDepth::Any || found.depth == 0) &&
            found.word.compare(word, Qt::CaseInsensitive) == 0) {
            return found.position;
        }
    }
    return -1;
}

qsizetype indexOfSqlPhrase(const QString& text, QStringView phrase, qsizetype from,
                           SqlDepth depth) {
    const QList<QStringView> wanted = phrase.split(u' ', Qt::SkipEmptyParts);
    const QList<SqlWord> words = sqlWordsAt(text);
    // Compares neighbours in the word list, so line breaks and comments between the words do not
    // matter. Only the first word is tested against `from` and the depth.
    for (qsizetype i = 0; i + wanted.size() <= words.size(); ++i) {
        if (words[i].position < from || (depth == SqlDepth::TopLevel && words[i].depth != 0)) {
            continue;
        }
        qsizetype k = 0;
        while (k < wanted.size() &&
               words[i + k].word.compare(wanted[k], Qt::CaseInsensitive) == 0) {
            ++k;
        }
        // An empty phrase would match at once with k = 0; it counts as not found instead.
        if (k == wanted.size() && !wanted.isEmpty()) {
            return words[i].position;
        }
    }
    return -1;
}

QList<SqlParameter> sqlParameters(const QString& text) {
    QList<SqlParameter> parameters;
    for (const SqlPiece& piece : sqlPieces(text)) {
        if (piece.kind != SqlPiece::Kind::Code) {
            continue;
        }
        const QStringView code = piece.text;
        const qsizetype n = code.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (code[i] != u':') {
                continue;
            }
            if (i + 1 < n && code[i + 1] == u':') {
                // Steps over the second colon too, or "::text" would yield a parameter named text.
                ++i;
                continue;
            }
            if (i + 1 >= n || !isNameStart(code[i + 1])) {
                continue;
            }
            qsizetype end = i + 1;
            while (end < n && isNameChar(code[end])) {
                ++end;
            }
            parameters.append(
                {code.mid(i + 1, end - i - 1).toString(), piece.position + i, end - i});
            // Leaves i on the last character of the name, so that ++i lands right behind it: in
            // ":A:B" the second colon is still seen.
            i = end - 1;
        }
    }
    return parameters;
}

} // namespace tarvik
