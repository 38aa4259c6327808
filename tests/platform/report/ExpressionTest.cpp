/*
 * Feeds bracketed text through a whole report run and compares the printed result, or the error
 * message, with a fixed expectation. Parameterized suites hold the cases; each test body builds
 * its own Fixture, sets the handlers it needs and calls evaluate(), which designs a one-memo page,
 * prepares it and reads back the first prepared item. Errors travel the same path, as exceptions
 * thrown out of evaluate(). The last tests skip the page and check the registers of variables and
 * functions, and formatValue(), directly.
 */
#include "ReportFixture.h"

#include "platform/core/Exception.h"
#include "platform/report/ReportExpression.h"

#include "support/ParamName.h"

#include <gtest/gtest.h>

namespace tarvik::report::test {
namespace {

// Runs text as the only memo of a page header and returns what it shows.
QString evaluate(Fixture& fixture, const QString& text) {
    // Starts a fresh design on the same report. Callers declare functions and set handlers before
    // calling this, and the fixture's data sets are used afterwards, so the cases count on all of
    // those outliving clear().
    fixture.report.clear();
    // The name has to be declared for [gStCodUsua] to resolve: an undeclared one ends in "Variable
    // no declarada". No value is given here, so the OnGetValue handler has to supply it.
    fixture.report.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStCodUsua"));
    ReportPage* page = fixture.report.addPage(QStringLiteral("Page1"));
    Band* band = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    // Band and memo share a height of 60, and the memo is 700 wide, so the short case texts stay
    // on one line. A text that wrapped would come back with an extra newline and fail its
    // comparison.
    band->setHeight(60);
    auto memo = std::make_unique<MemoView>();
    memo->setGeometry(QRectF(0, 0, 700, 60));
    memo->setText(text);
    band->add(std::move(memo));
    // Expressions are evaluated in this call, so the error suites get their exceptions from here.
    fixture.report.prepareReport();
    const auto& items = fixture.report.preparedReport().pages.at(0).items;
    // The memo is the page's sole object, so item 0 is its text. If nothing was prepared, at()
    // throws, and if the item were a picture, std::get would, so a wrong layout fails the test
    // instead of reading a bad item.
    return std::get<PreparedText>(items.at(0)).lines.join(u'\n');
}

// Both strings are UTF-8 and are converted with fromUtf8() before use, because the expectations
// hold accented letters. The test name is derived from text.
struct Case {
    const char* text;
    const char* expected;
};

class ExpressionValues : public ::testing::TestWithParam<Case> {};

// The handlers are installed before evaluate(), since the values are asked for during the run. A
// fresh Fixture per case keeps declarations from leaking between cases.
TEST_P(ExpressionValues, ShowTheirValue) {
    Fixture fixture;
    // For other names the value is left untouched, so whatever the report passed in stands.
    fixture.report.OnGetValue = [](const QString& name, QVariant& value) {
        if (name.contains(QLatin1String("gStCodUsua"))) {
            value = QStringLiteral("ADMIN");
        }
    };
    // The callable name is taken from the declaration text, here ValorEscrito; the first two
    // strings are its category and description.
    fixture.report.declareFunction(
        QStringLiteral("Funciones Tarvik"), QStringLiteral("Convierte un valor numérico a Letras"),
        QStringLiteral("Function ValorEscrito(pExValor:Extended):string;"));
    // Compared without case because one case writes VALORESCRITO while the declaration says
    // ValorEscrito.
    fixture.report.OnUserFunction = [](const QString& name, const QVariantList& arguments,
                                       QVariant& result) {
        if (name.compare(QLatin1String("ValorEscrito"), Qt::CaseInsensitive) == 0) {
            // value(0) yields an invalid QVariant for an empty argument list instead of reading
            // past its end. The angle brackets prove that the result came through this handler:
            // 1500 becomes <1500>.
            result = QStringLiteral("<%1>").arg(arguments.value(0).toString());
        }
    };
    EXPECT_EQ(evaluate(fixture, QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().expected));
}

// The cases cover plain text, fields with and without angle brackets, names in another case,
// system values and calls. A doubled quote inside a literal stands for one quote, so 'a ''b'' c'
// prints a 'b' c. The expected date and time are constants, so these rows need the fixture's
// report to run on a fixed clock.
INSTANTIATE_TEST_SUITE_P(
    Memo, ExpressionValues,
    ::testing::Values(Case{"Texto fijo", "Texto fijo"},
                      Case{"[QryGnEmpre.\"NOM_EMPR\"]", "Empresa Demostración S.A."},
                      Case{"NIT: [QryGnEmpre.\"NIT_EMPR\"]", "NIT: 900123456"},
                      Case{"[<QryGnEmpre.\"COD_EMPR\">]", "1"},
                      Case{"[qrygnempre.\"nom_empr\"]", "Empresa Demostración S.A."},
                      Case{"Página: [PAGE#]", "Página: 1"},
                      Case{"Fecha: [DATE]", "Fecha: 05/03/2024"},
                      Case{"Hora: [TIME]", "Hora: 14:07:09"},
                      Case{"Usuario: [gStCodUsua]", "Usuario: ADMIN"},
                      Case{"[ 'a ''b'' c' ]", "a 'b' c"}, Case{"[ValorEscrito(1500)]", "<1500>"},
                      Case{"[VALORESCRITO(<QryGnEmpre.\"NIT_EMPR\">)]", "<900123456>"},
                      Case{"[DATE] [TIME] [PAGE#]", "05/03/2024 14:07:09 1"}, Case{"a\nb", "a\nb"}),
    tarvik::test::NameFrom<&Case::text>());

// What a report author writes between brackets: signs, arithmetic, comparison, joins.
struct NamedCase {
    // Becomes the suffix of the test name, so it must be unique within its suite and made of
    // letters and digits. The texts here are mostly operators, which could not serve as names.
    const char* name;
    const char* text;
    const char* expected;
};

class ExpressionOperators : public ::testing::TestWithParam<NamedCase> {};

// No OnGetValue handler is set: the cases use fields, literals and one function, but no variables.
TEST_P(ExpressionOperators, ComputeAsWritten) {
    Fixture fixture;
    fixture.report.declareFunction(
        QStringLiteral("Funciones Tarvik"), QStringLiteral("Convierte un valor numérico a Letras"),
        QStringLiteral("Function ValorEscrito(pExValor:Extended):string;"));
    // The name is ignored, as ValorEscrito is the one function declared here.
    fixture.report.OnUserFunction = [](const QString&, const QVariantList& arguments,
                                       QVariant& result) {
        // Reading the argument as a number shows that it was computed before the call: 1+2 arrives
        // as 3 and prints <3>, and the unary minus in -35.25 is kept.
        result = QStringLiteral("<%1>").arg(arguments.value(0).toDouble());
    };
    EXPECT_EQ(evaluate(fixture, QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().expected));
}

// The numbers are picked so that wrong grouping changes the result. 10-4-3 gives 3 from the left
// but 9 from the right; 100/4/5 gives 5 against 125; 2+3*4 gives 14 against 20. In 'N' + 1 + 2 the
// text joins first, so N1 then takes the 2 and the result is N12, not N3. Comparisons bind loosest
// and print true or false.
INSTANTIATE_TEST_SUITE_P(
    Memo, ExpressionOperators,
    ::testing::Values(
        NamedCase{"NegativeArgument", "[ValorEscrito(-35.25)]", "<-35.25>"},
        NamedCase{"SumArgument", "[ValorEscrito(1+2)]", "<3>"},
        NamedCase{"ProductBeforeSum", "[2+3*4]", "14"}, NamedCase{"Parentheses", "[(2+3)*4]", "20"},
        NamedCase{"SubtractionLeftToRight", "[10-4-3]", "3"},
        NamedCase{"DivisionLeftToRight", "[100/4/5]", "5"},
        NamedCase{"DivisionGivesFraction", "[7/2]", "3.5"},
        NamedCase{"DoubleNegation", "[--4]", "4"},
        NamedCase{"NegatedField", "[-<QryGnEmpre.\"COD_EMPR\">]", "-1"},
        NamedCase{"FieldTimesNumber", "[QryGnEmpre.\"COD_EMPR\" * 2.5]", "2.5"},
        NamedCase{"TextJoin", "['NIT ' + QryGnEmpre.\"NIT_EMPR\"]", "NIT 900123456"},
        NamedCase{"TextJoinsNumber", "['N' + 1 + 2]", "N12"},
        NamedCase{"LessThan", "[1 < 2]", "true"}, NamedCase{"NotEqual", "[1 <> 1]", "false"},
        NamedCase{"GreaterOrEqual", "[3 >= 3]", "true"},
        NamedCase{"LessOrEqualFraction", "[2.5 <= 2]", "false"},
        NamedCase{"TextEquality", "['a' = 'a']", "true"},
        NamedCase{"FieldComparedInBrackets", "[<QryGnEmpre.\"COD_EMPR\"> > 0]", "true"},
        NamedCase{"SumBeforeComparison", "[1 + 1 = 2]", "true"}),
    [](const ::testing::TestParamInfo<NamedCase>& row) { return std::string(row.param.name); });

class ExpressionOperatorErrors : public ::testing::TestWithParam<NamedCase> {};

// Evaluation must throw the platform's Exception with the exact message. FAIL() is reached when
// nothing was thrown, and another exception type is not caught here, so gtest reports it as a
// failure.
TEST_P(ExpressionOperatorErrors, RefuseWithTheirMessage) {
    Fixture fixture;
    try {
        evaluate(fixture, QString::fromUtf8(GetParam().text));
        FAIL() << "no error for " << GetParam().text;
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().expected));
    }
}

// Syntax errors quote the whole bracketed expression, while errors in computing name the cause or
// the offending value. Comparisons do not chain: 1 < 2 < 3 is refused rather than read as (1 < 2)
// < 3.
INSTANTIATE_TEST_SUITE_P(
    Memo, ExpressionOperatorErrors,
    ::testing::Values(
        NamedCase{"DivisionByZero", "[1/0]", "División por cero en el reporte"},
        NamedCase{"TextInArithmetic", "['abc' * 2]", "Valor no numérico en el reporte: abc"},
        NamedCase{"MissingOperand", "[1 +]", "Expresión no válida en el reporte: [1 +]"},
        NamedCase{"UnclosedParenthesis", "[(1+2]", "Expresión no válida en el reporte: [(1+2]"},
        NamedCase{"TwoComparisons", "[1 < 2 < 3]",
                  "Expresión no válida en el reporte: [1 < 2 < 3]"}),
    [](const ::testing::TestParamInfo<NamedCase>& row) { return std::string(row.param.name); });

class ExpressionErrors : public ::testing::TestWithParam<Case> {};

// Same check as for the operators, for names that cannot be resolved and for broken syntax; the
// test names come from the texts here.
TEST_P(ExpressionErrors, RefuseWithTheirMessage) {
    Fixture fixture;
    try {
        evaluate(fixture, QString::fromUtf8(GetParam().text));
        FAIL() << "no error for " << GetParam().text;
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().expected));
    }
}

// An unclosed bracket is quoted from the bracket to the end of the text, so "Total [abc" reports
// [abc without the leading word. Unknown data sets, fields, variables and functions each have a
// message of their own that quotes just the name.
INSTANTIATE_TEST_SUITE_P(
    Memo, ExpressionErrors,
    ::testing::Values(
        Case{"[QryX.\"A\"]", "El conjunto de datos \"QryX\" no está asignado al reporte"},
        Case{"[QryGnEmpre.\"NOPE\"]",
             "El campo \"NOPE\" no existe en el conjunto de datos \"QryGnEmpre\""},
        Case{"Total [abc", "Expresión sin cerrar en el reporte: [abc"},
        Case{"[a b]", "Expresión no válida en el reporte: [a b]"},
        Case{"[ValorEscrito(1]", "Expresión no válida en el reporte: [ValorEscrito(1]"},
        Case{"[Desconocida]", "Variable no declarada en el reporte: Desconocida"},
        Case{"[Nada(1)]", "Función no declarada en el reporte: Nada"}),
    tarvik::test::NameFrom<&Case::text>());

// A declared value is passed into OnGetValue as the starting value. The handler here records it
// and changes nothing, so the memo must show the declared text.
TEST(ReportVariables, DeclaredValueIsWhatTheHandlerStartsFrom) {
    Fixture fixture;
    QStringList asked;
    fixture.report.OnGetValue = [&](const QString& name, QVariant& value) {
        // Noting name and incoming value together shows what the report passed in before the
        // handler could change it.
        asked << name + u'=' + value.toString();
    };
    fixture.report.clear();
    fixture.report.setVariable(QStringLiteral(" Reporte"), QStringLiteral("gStTitulo"),
                               QStringLiteral("Reporte Dinámico"));
    ReportPage* page = fixture.report.addPage(QStringLiteral("Page1"));
    Band* band = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    band->setHeight(20);
    auto memo = std::make_unique<MemoView>();
    memo->setGeometry(QRectF(0, 0, 700, 20));
    memo->setText(QStringLiteral("[gStTitulo]"));
    band->add(std::move(memo));
    fixture.report.prepareReport();
    const auto& text =
        std::get<PreparedText>(fixture.report.preparedReport().pages.at(0).items.at(0));
    EXPECT_EQ(text.lines, QStringList{QStringLiteral("Reporte Dinámico")});
    // Comparing the whole list also proves that the handler was asked exactly once for the one
    // memo.
    EXPECT_EQ(asked, QStringList{QStringLiteral("gStTitulo=Reporte Dinámico")});
}

// Categories are listed in the order they first appear, each once, however often they are used
// later. Adding gStNomProg to " Globales" after " Reporte" exists therefore does not move either
// of them.
TEST(ReportVariables, CategoriesKeepDeclarationOrder) {
    Report report;
    report.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStCodUsua"));
    report.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStDateFormat"));
    report.setVariable(QStringLiteral(" Reporte"), QStringLiteral("gSmCodEmpr"));
    report.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStNomProg"));
    EXPECT_EQ(report.categories(),
              (QStringList{QStringLiteral(" Globales"), QStringLiteral(" Reporte")}));
    // Names are matched without case, so this redeclares gStCodUsua instead of adding a fifth
    // variable: the count stays at 4 and the entry moves to " Reporte".
    report.setVariable(QStringLiteral(" Reporte"), QStringLiteral("GSTCODUSUA"), 5);
    EXPECT_EQ(report.variables().size(), 4u);
    EXPECT_EQ(report.findVariable(QStringLiteral("gStCodUsua"))->category,
              QStringLiteral(" Reporte"));
    EXPECT_TRUE(report.removeVariable(QStringLiteral("gStNomProg")));
    EXPECT_EQ(report.findVariable(QStringLiteral("gStNomProg")), nullptr);
}

// Callers never pass the function name separately; it is parsed out of the declaration, and
// lookups ignore case.
TEST(ReportFunctions, NameComesFromTheDeclaration) {
    Report report;
    report.declareFunction(QStringLiteral("Funciones Tarvik"),
                           QStringLiteral("Convierte un valor numérico a Letras"),
                           QStringLiteral("Function ValorEscrito(pExValor:Extended):string;"));
    // Must be an ASSERT, because the lookup that follows dereferences its result.
    ASSERT_NE(report.findFunction(QStringLiteral("valorescrito")), nullptr);
    EXPECT_EQ(report.findFunction(QStringLiteral("ValorEscrito"))->category,
              QStringLiteral("Funciones Tarvik"));
    try {
        // "42" holds no function heading, so no name can be taken from it and the declaration is
        // refused with its text quoted.
        report.declareFunction(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("42"));
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Declaración de función no válida: 42"));
    }
}

// Both patterns go in with each call, and the type and content of the value decide which are used.
// Whole doubles lose their decimals, so 12.0 prints 12 while 12.25 stays as it is.
TEST(FormatValue, WritesValuesAsAMemoShowsThem) {
    const QString d = QStringLiteral("dd/MM/yyyy");
    const QString t = QStringLiteral("HH:mm:ss");
    EXPECT_EQ(formatValue(QVariant(), d, t), QString());
    EXPECT_EQ(formatValue(12.0, d, t), QStringLiteral("12"));
    EXPECT_EQ(formatValue(12.25, d, t), QStringLiteral("12.25"));
    // A time of exactly midnight counts as no time, so just the date is written. The next check
    // has 08:05:01 and gets both parts joined by a space.
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 2), QTime(0, 0)), d, t),
              QStringLiteral("02/01/2024"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 2), QTime(8, 5, 1)), d, t),
              QStringLiteral("02/01/2024 08:05:01"));
    // This QVariant has a type but holds a null string, unlike the invalid one in the first check;
    // both must print as nothing.
    EXPECT_EQ(formatValue(QVariant(QMetaType(QMetaType::QString)), d, t), QString());
}

} // namespace
} // namespace tarvik::report::test
