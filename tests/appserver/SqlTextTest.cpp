/*
 * Checks two readings of SQL text: parseParameters, which turns named parameters into positional
 * markers, and sqlWords with firstSqlKeyword, which pick out the words of a statement. Both must
 * tell code from literals and comments, so the inputs place colons and keywords where they must
 * not count.
 */
#include "appserver/core/SqlText.h"

#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::appserver;

// Names are listed once per marker, in marker order and with repeats, so that values can be bound
// by position: :P_A used twice gives two markers and two entries.
TEST(SqlText, ParametersBecomeMarkersOutsideLiterals) {
    struct Case {
        QString text;
        QString sql;
        QStringList names;
    };
    // A doubled quote keeps the literal open, so :X in 'it''s :X' is text. Each comment shrinks to
    // one space, which with the space before it makes two, and the newline after a line comment
    // stays. The cast :: and :1, which starts with a digit, are no parameters. An unclosed literal
    // comes back unchanged.
    const QList<Case> cases{
        {QStringLiteral("SELECT * FROM T WHERE A = :P_A AND B = :P_A"),
         QStringLiteral("SELECT * FROM T WHERE A = ? AND B = ?"),
         {QStringLiteral("P_A"), QStringLiteral("P_A")}},
        {QStringLiteral("SELECT ':NO', \"x:y\" FROM T WHERE A = :B1"),
         QStringLiteral("SELECT ':NO', \"x:y\" FROM T WHERE A = ?"),
         {QStringLiteral("B1")}},
        {QStringLiteral("SELECT 'it''s :X' FROM T -- :Y\nWHERE A = :Z /* :W */"),
         QStringLiteral("SELECT 'it''s :X' FROM T  \nWHERE A = ?  "),
         {QStringLiteral("Z")}},
        {QStringLiteral("SELECT A::text FROM T WHERE B = :C"),
         QStringLiteral("SELECT A::text FROM T WHERE B = ?"),
         {QStringLiteral("C")}},
        {QStringLiteral("SELECT '10:30' FROM T WHERE H = :1"),
         QStringLiteral("SELECT '10:30' FROM T WHERE H = :1"),
         {}},
        {QStringLiteral("SELECT 'abierta"), QStringLiteral("SELECT 'abierta"), {}},
    };
    for (const Case& c : cases) {
        const ParsedStatement p = parseParameters(c.text);
        EXPECT_EQ(p.sql, c.sql) << c.text.toStdString();
        EXPECT_EQ(p.names, c.names) << c.text.toStdString();
    }
}

// Words come out in order, in capitals and with repeats. A quoted identifier counts without its
// quotes, while the literal 'FROM' and the parameter :GN_EMPRE leave no word.
TEST(SqlText, WordsSkipLiteralsAndParameters) {
    EXPECT_EQ(sqlWords(QStringLiteral("select a.x from gn_rexan a, \"Nm_Contr\" where y = 'FROM' "
                                      "and z = :GN_EMPRE")),
              (QStringList{QStringLiteral("SELECT"), QStringLiteral("A"), QStringLiteral("X"),
                           QStringLiteral("FROM"), QStringLiteral("GN_REXAN"), QStringLiteral("A"),
                           QStringLiteral("NM_CONTR"), QStringLiteral("WHERE"), QStringLiteral("Y"),
                           QStringLiteral("AND"), QStringLiteral("Z")}));
    EXPECT_EQ(firstSqlKeyword(QStringLiteral("  -- nota\n delete gn_rexan")),
              QStringLiteral("DELETE"));
}
