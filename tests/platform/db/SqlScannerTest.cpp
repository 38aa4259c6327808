/*
 * Tests the scanner that separates SQL code from literals and comments. A table of texts is run
 * through the word, parameter and piece functions together, so all three must agree on where code
 * begins and ends. A separate test covers the searches for a word or phrase, which return a
 * position in the original text or -1.
 */
#include "platform/db/SqlScanner.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits,
// without spaces.
struct ScanCase {
    const char* name;
    QString text;
    QStringList words;
    QStringList parameters;
};

class SqlScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SqlScannerTest, WordsAndParametersStandOnlyInCode) {
    const ScanCase& c = GetParam();
    // Words come back in upper case and in order, repeats included. A quoted identifier counts as
    // one word without its quotes, so "Nm Contr" gives NM CONTR, while string literals and numbers
    // give none.
    EXPECT_EQ(sqlWords(c.text), c.words);
    QStringList names;
    for (const SqlParameter& p : sqlParameters(c.text)) {
        // Position and length take in the colon, so a caller can replace the whole marker: for
        // :P_B the length is 4 and the name is P_B.
        EXPECT_EQ(c.text.mid(p.position, p.length), u':' + p.name);
        names.append(p.name);
    }
    EXPECT_EQ(names, c.parameters);
    // The pieces are the whole text, in order.
    QString joined;
    // Each piece must start where the previous ones end, so gaps and overlaps fail here, and
    // joining them must restore the text exactly, comments and unclosed literals included.
    for (const SqlPiece& piece : sqlPieces(c.text)) {
        EXPECT_EQ(piece.position, joined.size());
        joined += piece.text;
    }
    EXPECT_EQ(joined, c.text);
}

// A repeated parameter is listed at each occurrence, since each has its own position. The type
// after a double colon is a word and not a parameter, and :1 is no parameter because a name cannot
// start with a digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, SqlScannerTest,
    ::testing::Values(
        ScanCase{"Plain",
                 QStringLiteral("select a from t where b = :P_B"),
                 {QStringLiteral("SELECT"), QStringLiteral("A"), QStringLiteral("FROM"),
                  QStringLiteral("T"), QStringLiteral("WHERE"), QStringLiteral("B")},
                 {QStringLiteral("P_B")}},
        ScanCase{"Literals",
                 QStringLiteral("SELECT 'it''s :X from' , \"Nm Contr\" FROM T WHERE H = '10:30'"),
                 {QStringLiteral("SELECT"), QStringLiteral("NM CONTR"), QStringLiteral("FROM"),
                  QStringLiteral("T"), QStringLiteral("WHERE"), QStringLiteral("H")},
                 {}},
        ScanCase{"Comments",
                 QStringLiteral("/* delete :A */ DELETE T -- where :B\nWHERE C = :C"),
                 {QStringLiteral("DELETE"), QStringLiteral("T"), QStringLiteral("WHERE"),
                  QStringLiteral("C")},
                 {QStringLiteral("C")}},
        ScanCase{"CastsAndNumbers",
                 QStringLiteral("SELECT A::text, 1e3 FROM T WHERE B = :1"),
                 {QStringLiteral("SELECT"), QStringLiteral("A"), QStringLiteral("TEXT"),
                  QStringLiteral("FROM"), QStringLiteral("T"), QStringLiteral("WHERE"),
                  QStringLiteral("B")},
                 {}},
        ScanCase{"RepeatedParameter",
                 QStringLiteral("UPDATE T SET A = :V WHERE B = :V"),
                 {QStringLiteral("UPDATE"), QStringLiteral("T"), QStringLiteral("SET"),
                  QStringLiteral("A"), QStringLiteral("WHERE"), QStringLiteral("B")},
                 {QStringLiteral("V"), QStringLiteral("V")}},
        ScanCase{
            "Unterminated", QStringLiteral("SELECT 'abierta :X"), {QStringLiteral("SELECT")}, {}},
        ScanCase{"UnterminatedComment",
                 QStringLiteral("SELECT A /* :X"),
                 {QStringLiteral("SELECT"), QStringLiteral("A")},
                 {}}),
    [](const ::testing::TestParamInfo<ScanCase>& row) { return std::string(row.param.name); });

TEST(SqlScanner, FindsAWordWhereItStandsAsAWord) {
    const QString text = QStringLiteral("/* delete */ SELECT 'DELETE', deleted FROM t; delete t");
    // The match must skip the comment, the literal and the longer word "deleted". The expected
    // position comes from a case-sensitive search, so it is the lower-case delete of the last
    // statement.
    EXPECT_EQ(indexOfSqlWord(text, u"DELETE"), text.lastIndexOf(QLatin1String("delete")));
    EXPECT_EQ(indexOfSqlWord(text, u"from"), text.indexOf(QLatin1String("FROM")));
    EXPECT_EQ(indexOfSqlWord(text, u"WHERE"), -1);
    EXPECT_EQ(firstSqlKeyword(QStringLiteral("  -- nota\n delete gn_rexan")),
              QStringLiteral("DELETE"));
    // A text with nothing but a comment has no keyword and gives an empty string.
    EXPECT_EQ(firstSqlKeyword(QStringLiteral("-- nada")), QString());
    const QString ordered =
        QStringLiteral("SELECT 'ORDER BY x' FROM t /* order by */ WHERE a = 1 ORDER\r\n BY a");
    // The words of a phrase may be separated by any of the white space used here, including a line
    // break. The literal and the comment hold the same phrase earlier in the text and must not
    // match.
    EXPECT_EQ(indexOfSqlPhrase(ordered, u"ORDER BY"), ordered.lastIndexOf(QLatin1String("ORDER")));
    EXPECT_EQ(indexOfSqlPhrase(ordered, u"GROUP BY"), -1);
    // The statement's own keywords, not a sub-query's.
    const QString nested =
        QStringLiteral("SELECT (SELECT MAX(a) FROM t WHERE b = 1 ORDER BY a) m FROM u WHERE c = 2");
    // The first WHERE stands inside the parentheses, so the top-level search must return the
    // second one, while the default depth finds the first. ORDER BY occurs only in the sub-query,
    // hence -1 at top level.
    EXPECT_EQ(indexOfSqlWord(nested, u"WHERE", 0, SqlDepth::TopLevel),
              nested.lastIndexOf(QLatin1String("WHERE")));
    EXPECT_EQ(indexOfSqlWord(nested, u"WHERE"), nested.indexOf(QLatin1String("WHERE")));
    EXPECT_EQ(indexOfSqlPhrase(nested, u"ORDER BY", 0, SqlDepth::TopLevel), -1);
}

} // namespace
} // namespace tarvik
