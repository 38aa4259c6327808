#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarvik {

// The one reading of SQL text that the client and the server share: what is code,
// what is a quoted literal or identifier ('...' and "...", a doubled quote inside),
// and what is a comment (-- to the end of the line, /* ... */). Words and ":NAME"
// parameters count only in code; "::" is a cast, not a parameter.
struct SqlPiece {
    enum class Kind { Code, Quoted, Comment };
    Kind kind;
    QStringView text;
    qsizetype position; // of text in the scanned string
};

// The pieces of the text in order; together they are the whole text.
QList<SqlPiece> sqlPieces(const QString& text);

struct SqlWord {
    QString word; // upper-cased; a quoted identifier without its quotes
    qsizetype position;
    qsizetype length; // in the text, quotes included
    int depth;        // parentheses around it: 0 for the statement's own words
};
// The words of the statement in order: names outside quotes and comments, and quoted
// identifiers. Parameter names are not words of the statement.
QList<SqlWord> sqlWordsAt(const QString& text);
QStringList sqlWords(const QString& text);
// The first word, upper-cased ("SELECT", "UPDATE", ...), empty when there is none.
QString firstSqlKeyword(const QString& text);
// Which words a search looks at: all of them, or only the statement's own (a WHERE
// inside a sub-query is not where the statement's WHERE starts).
enum class SqlDepth { Any, TopLevel };
// Where `word` (compared without regard to case) first stands as a word at or after
// `from`, or -1.
qsizetype indexOfSqlWord(const QString& text, QStringView word, qsizetype from = 0,
                         SqlDepth depth = SqlDepth::Any);
// Where the words of `phrase` ("ORDER BY") first stand one after the other, or -1.
qsizetype indexOfSqlPhrase(const QString& text, QStringView phrase, qsizetype from = 0,
                           SqlDepth depth = SqlDepth::Any);

struct SqlParameter {
    QString name;       // without the colon
    qsizetype position; // of the colon
    qsizetype length;   // colon and name
};
// The ":NAME" parameters in order; a name may repeat.
QList<SqlParameter> sqlParameters(const QString& text);

} // namespace tarvik
