// Every regular expression run is bounded: a text beyond the bounds is refused with a
// message, never left running.
#include "qbe/Pcre2Regex.h"
#include "qbe/QbeExpression.h"

#include <gtest/gtest.h>

using namespace tarvik::qbe;

namespace {

// When refused is true, matches() has to throw, so the value of matches in that row is never
// compared.
struct RegexCase {
    const char* name;
    const char* pattern;
    QString subject;
    bool matches;
    bool refused;
};

void PrintTo(const RegexCase& c, std::ostream* os) {
    *os << c.name;
}

class Pcre2RegexTest : public ::testing::TestWithParam<RegexCase> {};

TEST_P(Pcre2RegexTest, MatchesOrRefusesWithinBounds) {
    const RegexCase& c = GetParam();
    const Pcre2Regex re(QString::fromLatin1(c.pattern));
    try {
        EXPECT_EQ(re.matches(c.subject), c.matches);
        // Reached only when matches() returned, so a row marked as refused fails here instead of
        // passing unnoticed.
        EXPECT_FALSE(c.refused);
    } catch (const EQbeRefused& e) {
        EXPECT_TRUE(c.refused) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("demasiado largo o complejo")))
            << e.message().toStdString();
    }
}

// In the first row the final b makes $ fail, and a backtracking matcher would then try every way
// of splitting the 40 letters between the two repeats. The third and fourth rows pair lower-case
// patterns with upper-case text, so they also need matching to ignore case.
const RegexCase kRegex[] = {
    {"CatastrophicBacktrackingIsRefused", "^(a+)+$", QString(40, u'a') + u'b', false, true},
    {"NestedRepeatsOnAMegabyteAreRefused", "^(\\s*x)*\\s*y$", QStringLiteral(" x").repeated(500000),
     false, true},
    {"FreeExpressionOfAMegabyteMatches", "^expr\\b\\s*\\(.*\\)$",
     QStringLiteral("EXPR(") + QString(1000000, u'a') + u')', true, false},
    {"TextOperatorLead", "^\\s*(?:in|=|<>)", QStringLiteral("  IN (1, 2)"), true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Pcre2RegexTest, ::testing::ValuesIn(kRegex),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Pcre2Regex, RemovesEveryMatchOfAMegabyte) {
    const Pcre2Regex word(QStringLiteral("\\bexpr\\b\\s*"));
    EXPECT_EQ(word.removeAll(QStringLiteral("EXPR( ").repeated(200000)),
              QStringLiteral("( ").repeated(200000));
    // The accented letters count as word characters: there is no boundary after expr in "exprés"
    // nor before it in "ÁEXPR", so only the free-standing word goes, together with its blank.
    EXPECT_EQ(word.removeAll(QStringLiteral("exprés expr (a) ÁEXPR")),
              QStringLiteral("exprés (a) ÁEXPR"));
}

} // namespace
