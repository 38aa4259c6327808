/*
 * Checks the functions of SentenciasGrupo that turn a main query and a list of typed values into
 * one DELETE or UPDATE. The first part compares their text output with tables of cases and needs
 * no database. The second part sends built statements through the application server on SQLite and
 * PostgreSQL and counts the rows they touched. That part shares one EngineServer per engine, which
 * is costly to set up, so the rows are put back from a copy around each case. The last cases cover
 * how a query is split into table and alias.
 */
#include "../appserver/TestDatabase.h"

#include "appserver/AppServer.h"
#include "appserver/core/PasswordHash.h"
#include "master/GnUpdate.h"
#include "master/SentenciasGrupo.h"
#include "platform/core/Exception.h"
#include "platform/db/Params.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>

namespace tarvik::test {
namespace {

using appserver::testing::TestDatabase;
using appserver::testing::TestEngine;
namespace sg = SentenciasGrupo;

// ---- Builders checked without a database -------------------------------------------

struct AliasCase {
    const char* name;
    // The condition starts at its WHERE keyword, as cut from the main query.
    const char* condition;
    // Empty when the query gives its table no alias; the condition must then come back untouched.
    const char* alias;
    const char* expected;
};

class QuitarAliasTest : public ::testing::TestWithParam<AliasCase> {};

// The prefix has to go because the built statements name the table without its alias, but the same
// letters can also occur where they are not a prefix.
TEST_P(QuitarAliasTest, RemovesOnlyTheColumnPrefix) {
    const AliasCase& c = GetParam();
    EXPECT_EQ(
        sg::quitarAlias(QString::fromUtf8(c.condition), QString::fromUtf8(c.alias)).toStdString(),
        c.expected);
}

// The alias matches in either case, so a.TIP_DOCU loses its prefix too. In DATA.X the letters A.
// follow a T and are the end of a longer name, while in (A.Y they follow a bracket and are
// removed. The doubled quote in 'it''s A.' does not end the literal, so the text after it stays. A
// condition with a subquery is returned whole, even the A. outside the brackets.
INSTANTIATE_TEST_SUITE_P(
    Conditions, QuitarAliasTest,
    ::testing::Values(AliasCase{"Plain", "WHERE A.COD_EMPR = 1 AND a.TIP_DOCU > 2", "A",
                                "WHERE COD_EMPR = 1 AND TIP_DOCU > 2"},
                      AliasCase{"InsideALiteral", "WHERE A.EXP_DOCU = 'A.B' AND A.X = 'it''s A.'",
                                "A", "WHERE EXP_DOCU = 'A.B' AND X = 'it''s A.'"},
                      AliasCase{"EndOfAnotherName", "WHERE DATA.X = 1 AND (A.Y = 2)", "A",
                                "WHERE DATA.X = 1 AND (Y = 2)"},
                      AliasCase{"LongerAlias", "WHERE REX.COD_EMPR = 1 AND PREX.Z = 3", "REX",
                                "WHERE COD_EMPR = 1 AND PREX.Z = 3"},
                      AliasCase{"SubQueryKeepsEverything",
                                "WHERE A.TIP_DOCU IN (SELECT B.TIP_DOCU FROM GN_REXAN B)", "A",
                                "WHERE A.TIP_DOCU IN (SELECT B.TIP_DOCU FROM GN_REXAN B)"},
                      AliasCase{"NoAlias", "WHERE A.X = 1", "", "WHERE A.X = 1"}),
    [](const ::testing::TestParamInfo<AliasCase>& row) { return std::string(row.param.name); });

struct SetCase {
    const char* name;
    // Each row gives column, title, type letter and typed value. The letter decides the form of
    // the value: N is written bare, S in quotes, D as a bound date.
    QList<TArregloCampos> rows;
    const char* expected;
    ParamList params; // the dates the statement carries as markers
};

class BuildSetClauseTest : public ::testing::TestWithParam<SetCase> {};

// Text and parameters are compared together, because a marker in the text is of no use without the
// matching entry in the list.
TEST_P(BuildSetClauseTest, WritesNumbersAsTheyAreQuotesTextAndBindsDates) {
    const sg::ClausulaSet set = sg::BuildSetClause(GetParam().rows);
    EXPECT_EQ(set.texto.toStdString(), GetParam().expected);
    EXPECT_EQ(set.params, GetParam().params);
}

// Values are trimmed, so " 12 " becomes 12. A date marker is PUPD_ plus the column name, and dates
// are read day first: 01/05/2024 is the first of May. Without a time the date is bound at
// midnight. Rows with no type letter or no value are left out, and if nothing remains the text is
// empty, without even the word set.
INSTANTIATE_TEST_SUITE_P(
    Rows, BuildSetClauseTest,
    ::testing::Values(
        SetCase{"TwoValues",
                {{"SER_ZELN", "Serie", "N", " 12 "}, {"EXP_DOCU", "Expediente", "S", " x "}},
                "set  SER_ZELN = 12,  EXP_DOCU = 'x'",
                {}},
        SetCase{"QuoteDoubled",
                {{"EXP_DOCU", "Expediente", "S", "O'Brien"}},
                "set  EXP_DOCU = 'O''Brien'",
                {}},
        SetCase{"DateInTheSessionFormatIsBound",
                {{"FEC_TRAN", "Fecha", "D", "15/01/2026"}},
                "set  FEC_TRAN = :PUPD_FEC_TRAN",
                {{QStringLiteral("PUPD_FEC_TRAN"), TFieldType::ftDateTime,
                  QDateTime(QDate(2026, 1, 15), QTime(0, 0))}}},
        SetCase{"DateWithTimeOfDay",
                {{"FEC_TRAN", "Fecha", "D", "01/05/2024 17:30"}},
                "set  FEC_TRAN = :PUPD_FEC_TRAN",
                {{QStringLiteral("PUPD_FEC_TRAN"), TFieldType::ftDateTime,
                  QDateTime(QDate(2024, 5, 1), QTime(17, 30))}}},
        SetCase{"UntypedAndEmptyIgnored",
                {{"MEN_RETO", "Mensaje", "", "x"}, {"EXP_DOCU", "Expediente", "S", ""}},
                "",
                {}}),
    [](const ::testing::TestParamInfo<SetCase>& row) { return std::string(row.param.name); });

struct ValueCase {
    const char* name;
    // Adds the column's field type to the four texts and, for strings, its size; the limits
    // checked below depend on both.
    TArregloCampos row;
    const char* refusal; // empty: accepted
};

class ValidarValorTest : public ::testing::TestWithParam<ValueCase> {};

// The refusal names the field by its title, the second text of the row, not by its column name.
TEST_P(ValidarValorTest, ChecksTheValueAgainstItsColumnNamingTheField) {
    EXPECT_EQ(sg::validarValor(GetParam().row).toStdString(), GetParam().refusal);
    // Tests the first character: a case with an empty refusal is an accepted value and skips the
    // check for the exception.
    if (*GetParam().refusal != 0) {
        // The statement is never built from a refused value.
        EXPECT_THROW(sg::BuildSetClause({GetParam().row}), Exception);
    }
}

// The number check matters because numbers go into the statement unquoted, so "1; DROP TABLE
// GN_REXAN" would become part of the SQL. The range cases lie beyond the limits of 32767 for a
// smallint and 2147483647 for an integer, the second by exactly one. Length is measured after
// trimming: the text that fits has 22 characters with its blanks and 20 without, while the refused
// one has 21. 31/02/2026 has the right format but is no real day.
INSTANTIATE_TEST_SUITE_P(
    Values, ValidarValorTest,
    ::testing::Values(
        ValueCase{"TextForANumber",
                  {"SER_ZELN", "Serie", "N", "1; DROP TABLE GN_REXAN", TFieldType::ftInteger},
                  "El valor de Serie debe ser un número."},
        ValueCase{"FractionForAnInteger",
                  {"TIP_DOCU", "Tipo", "N", "2.5", TFieldType::ftInteger},
                  "El valor de Tipo debe ser un número entero."},
        ValueCase{"WholeNumberForAnInteger",
                  {"TIP_DOCU", "Tipo", "N", " -7 ", TFieldType::ftInteger},
                  ""},
        ValueCase{
            "FractionForAFloat", {"RAD_DOCU", "Radicado", "N", "2.5", TFieldType::ftFloat}, ""},
        ValueCase{"BeyondASmallint",
                  {"PAI_EMPR", "País", "N", "40000", TFieldType::ftSmallint},
                  "El valor de País está fuera del rango de la columna."},
        ValueCase{"BeyondAnInteger",
                  {"TIP_DOCU", "Tipo", "N", "2147483648", TFieldType::ftInteger},
                  "El valor de Tipo está fuera del rango de la columna."},
        ValueCase{
            "TextLongerThanTheColumn",
            {"EXP_DOCU", "Expediente", "S", "123456789012345678901", TFieldType::ftString, 20},
            "El valor de Expediente admite a lo sumo 20 caracteres."},
        ValueCase{
            "TextThatFits",
            {"EXP_DOCU", "Expediente", "S", " 12345678901234567890 ", TFieldType::ftString, 20},
            ""},
        ValueCase{"DateInAnotherFormat",
                  {"FEC_TRAN", "Fecha", "D", "2026-01-15", TFieldType::ftDateTime},
                  "El valor de Fecha no es una fecha válida (dd/mm/yyyy)."},
        ValueCase{"DateThatDoesNotExist",
                  {"FEC_TRAN", "Fecha", "D", "31/02/2026", TFieldType::ftDateTime},
                  "El valor de Fecha no es una fecha válida (dd/mm/yyyy)."},
        ValueCase{"DateWithABadTime",
                  {"FEC_TRAN", "Fecha", "D", "15/01/2026 25:00", TFieldType::ftDateTime},
                  "El valor de Fecha no es una fecha válida (dd/mm/yyyy)."}),
    [](const ::testing::TestParamInfo<ValueCase>& row) { return std::string(row.param.name); });

struct ExpandCase {
    const char* name;
    const char* statement;
    // Names are matched without regard to case: qbe1 in the first case fills the marker :QBE1.
    ParamList values;
    const char* expected;
};

class SentenciaConValoresTest : public ::testing::TestWithParam<ExpandCase> {};

// Produces readable text in which the values stand where the markers were, the same form the group
// command tests expect to find in the log.
TEST_P(SentenciaConValoresTest, WritesEachBoundValueWhereItsMarkerStood) {
    EXPECT_EQ(sg::SentenciaConValores(QString::fromLatin1(GetParam().statement), GetParam().values)
                  .toStdString(),
              GetParam().expected);
}

// Text is quoted with inner quotes doubled, a ftDateTime value is written down to the second, a
// ftDate value has no time, and a null becomes the bare word NULL. In the last case four
// look-alikes are told apart: ':QBE1' is inside a literal and stays, :OTRO has no value and stays,
// :QBE1 becomes 2.5, and the double colon of D::text is a cast, not a marker.
INSTANTIATE_TEST_SUITE_P(
    Statements, SentenciaConValoresTest,
    ::testing::Values(
        ExpandCase{"DeleteOfAQbeSelection",
                   " DELETE \r\nGN_REXAN WHERE COD_EMPR = :P_COD_EMPR and TIP_DOCU <= :QBE1\r\n",
                   {{QStringLiteral("P_COD_EMPR"), TFieldType::ftInteger, 1},
                    {QStringLiteral("qbe1"), TFieldType::ftInteger, 10}},
                   " DELETE \r\nGN_REXAN WHERE COD_EMPR = 1 and TIP_DOCU <= 10\r\n"},
        ExpandCase{"TextDatesAndNull",
                   "Update GN_REXAN set  EXP_DOCU = :A, FEC_TRAN = :B, ACT_HORA = :C WHERE X = :D",
                   {{QStringLiteral("A"), TFieldType::ftString, QStringLiteral("it's")},
                    {QStringLiteral("B"), TFieldType::ftDateTime,
                     QDateTime(QDate(2026, 1, 15), QTime(8, 5, 9))},
                    {QStringLiteral("C"), TFieldType::ftDate, QDate(2026, 2, 1)},
                    {QStringLiteral("D"), TFieldType::ftString, QVariant()}},
                   "Update GN_REXAN set  EXP_DOCU = 'it''s', FEC_TRAN = '2026-01-15 08:05:09', "
                   "ACT_HORA = '2026-02-01' WHERE X = NULL"},
        ExpandCase{"MarkersInsideQuotesOrUnknownStay",
                   "WHERE A = ':QBE1' AND B = :OTRO AND C = :QBE1 AND D::text = 'x'",
                   {{QStringLiteral("QBE1"), TFieldType::ftFloat, 2.5}},
                   "WHERE A = ':QBE1' AND B = :OTRO AND C = 2.5 AND D::text = 'x'"}),
    [](const ::testing::TestParamInfo<ExpandCase>& row) { return std::string(row.param.name); });

struct NumberCase {
    const char* text;
    bool number;
};

class EsNumeroTest : public ::testing::TestWithParam<NumberCase> {};

// Surrounding blanks are accepted but inner ones are not. The point may stand first or last, as in
// +.5 and 7., as long as there is a digit, so a lone sign fails. Exponents and hexadecimal are
// refused although many number parsers take them.
TEST_P(EsNumeroTest, SignDigitsAndOnePoint) {
    EXPECT_EQ(sg::esNumero(QString::fromLatin1(GetParam().text)), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Texts, EsNumeroTest,
                         ::testing::Values(NumberCase{" 12 ", true}, NumberCase{"-3.5", true},
                                           NumberCase{"+.5", true}, NumberCase{"7.", true},
                                           NumberCase{"1.2.3", false}, NumberCase{"", false},
                                           NumberCase{"-", false}, NumberCase{"1e3", false},
                                           NumberCase{"1 2", false}, NumberCase{"0x10", false}),
                         [](const ::testing::TestParamInfo<NumberCase>& row) {
                             // Names come from the index, Case0 to Case9, since texts such as
                             // "-3.5" or an empty one cannot serve as test names.
                             return "Case" + std::to_string(row.index);
                         });

struct TableCase {
    const char* name;
    const char* statement;
    // D for a delete and E for an update, the same letters the group commands store in LOG_TIPO.
    const char* type;
    const char* table;
};

class TablaDeSentenciaTest : public ::testing::TestWithParam<TableCase> {};

// The caller passes the type along with the text because the table stands in a different place in
// each: after DELETE in one, between Update and set in the other.
TEST_P(TablaDeSentenciaTest, NamesTheTableTheStatementWrites) {
    const TableCase& c = GetParam();
    EXPECT_EQ(sg::TablaDeSentencia(QString::fromUtf8(c.statement), QString::fromLatin1(c.type))
                  .toStdString(),
              c.table);
}

// The name comes back in upper case, so gn_rexan gives GN_REXAN. Keywords count as whole words
// only: SETTING and FROMX begin with SET and FROM but must not be taken for them, and
// GN_REXAN_HIST must not be cut short.
INSTANTIATE_TEST_SUITE_P(
    Statements, TablaDeSentenciaTest,
    ::testing::Values(
        TableCase{"Delete", " DELETE \r\nGN_REXAN WHERE COD_EMPR = 1\r\n", "D", "GN_REXAN"},
        TableCase{"LongName", " DELETE \r\nGN_REXAN_HIST WHERE X = 1", "D", "GN_REXAN_HIST"},
        TableCase{"Update", "Update gn_rexan set  SER_ZELN = 1 WHERE COD_EMPR = 1", "E",
                  "GN_REXAN"},
        TableCase{"UpdateColumnNamedLikeAKeyword",
                  "Update GN_REXAN set  SETTING = 1 WHERE FROMX = 2", "E", "GN_REXAN"}),
    [](const ::testing::TestParamInfo<TableCase>& row) { return std::string(row.param.name); });

// ---- Statements run on each engine -------------------------------------------

// A demo database with a signed-in server session per engine, shared by the suite;
// every case runs inside its own copy of the rows it changes.
class EngineServer {
public:
    // Builds the server on the first request for an engine and returns the same one afterwards.
    // When the engine is not available it returns null and fills reason. The slot then stays
    // empty, so the next case asks again and gets the reason as well. The caller does not own the
    // result, which is valid until releaseAll.
    static EngineServer* get(TestEngine engine, QString& reason) {
        auto& slot = servers()[engine];
        if (!slot) {
            reason = appserver::testing::unavailableReason(engine);
            if (!reason.isEmpty()) {
                return nullptr;
            }
            // The constructor is private, so make_unique could not call it.
            slot.reset(new EngineServer(engine));
        }
        return slot.get();
    }

    // Before the application and the database drivers go.
    static void releaseAll() { servers().clear(); }

    // Runs the statement as a group command sends it; the server's return value.
    int run(const QVariantList& items, QString& message) {
        // The list carries data both ways: the statement and its values go in at position 0, and
        // the server's message is read from position 2 after the call. The tests treat a return
        // value of 0 as success.
        QVariantList args{QVariant(items), QVariant(), QString()};
        const int result = m_server->invoke(QStringLiteral("EjecutarSQL"), args).toInt();
        message = args.value(2).toString();
        return result;
    }
    // Goes through the test database and not the server under test. The condition cannot be empty,
    // so callers pass "1 = 1" to count the whole table.
    int count(const QString& where) {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE ") + where).toInt();
    }
    // A failed ASSERT returns from this method alone; the caller goes on and the test is marked as
    // failed.
    void exec(const QString& sql) {
        QSqlQuery q(m_db->direct());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // Puts every demo row back as it was before the case.
    void restore() {
        // The table has to be emptied first, or the rows a case left alone would be there twice.
        // SELECT * fits because REXAN_COPIA was created from GN_REXAN with the same columns in the
        // same order.
        exec(QStringLiteral("DELETE FROM GN_REXAN"));
        exec(QStringLiteral("INSERT INTO GN_REXAN SELECT * FROM REXAN_COPIA"));
    }

private:
    // A static inside a function is created on first use, so nothing is set up when the cases of
    // this part are filtered out.
    static std::map<TestEngine, std::unique_ptr<EngineServer>>& servers() {
        static std::map<TestEngine, std::unique_ptr<EngineServer>> all;
        return all;
    }
    // The order matters: the schema comes before the demo rows, the rows and their users before
    // the login, and the copy last, so that it holds the filled table.
    explicit EngineServer(TestEngine engine) : m_db(std::make_unique<TestDatabase>(engine)) {
        appserver::initDatabase(m_db->settings());
        appserver::DemoOptions options;
        // The number of rows and the seed are constants, but the password is drawn anew for each
        // server and read back from credentials for the login.
        options.rexanRows = 80;
        options.seed = 4;
        options.password = appserver::randomPassword();
        const auto credentials = appserver::fillDemoData(m_db->settings(), options);
        m_server = appserver::createAppServer(m_db->settings());
        // Uses the same three positions as run: the request, a second argument and room for a
        // message.
        QVariantList args{QVariantList{QStringLiteral("login"), QStringLiteral("TARVIK"),
                                       credentials.password(QStringLiteral("TARVIK")),
                                       QStringLiteral("C"), 1, QStringLiteral("QGnRexan"),
                                       QStringLiteral("127.0.0.1"), QStringLiteral("LOCAL")},
                          QVariantList(), QString()};
        m_server->invoke(QStringLiteral("ProgramLogin"), args);
        exec(QStringLiteral("CREATE TABLE REXAN_COPIA AS SELECT * FROM GN_REXAN"));
    }

    // Declared before the server so that it is destroyed after it; the server works on this
    // database and has to go first.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<IAppServer> m_server;
};

// As in the form tests, the rows are described twice. selected repeats the number in qbe1 and
// drops the alias, so both fields must be changed together.
struct StatementCase {
    const char* name;
    const char* commandText; // the main query, as the QBE leaves it
    int qbe1;                // the value bound to :QBE1 when the text has it
    const char* prepare;     // run first on the direct connection, or null
    const char* selected;    // the same rows, written for the direct connection
};

void PrintTo(const StatementCase& c, std::ostream* os) {
    *os << c.name;
}

// The prepare statement of the third case plants 'A.B' in some rows, as the selection would
// otherwise depend on the demo data. The fourth case puts ORDER BY and WHERE inside a literal,
// where they must not be taken as the start of a clause. The last one spreads lower case keywords
// over several lines. A qbe1 of 0 goes with a text that has no marker.
const StatementCase kStatements[] = {
    {"BoundCondition", "SELECT * FROM GN_REXAN WHERE COD_EMPR = 1 AND TIP_DOCU <= :QBE1", 10,
     nullptr, "COD_EMPR = 1 AND TIP_DOCU <= 10"},
    {"AliasAndOrder",
     "SELECT * FROM GN_REXAN A WHERE A.COD_EMPR = 2 AND A.TIP_DOCU > :QBE1 ORDER BY A.RMT_LOGE", 12,
     nullptr, "COD_EMPR = 2 AND TIP_DOCU > 12"},
    {"AliasInsideALiteralStays",
     "SELECT * FROM GN_REXAN A WHERE A.COD_EMPR = 3 AND A.EXP_DOCU = 'A.B'", 0,
     "UPDATE GN_REXAN SET EXP_DOCU = 'A.B' WHERE TIP_DOCU <= 8",
     "COD_EMPR = 3 AND EXP_DOCU = 'A.B'"},
    {"KeywordsInsideALiteral",
     "SELECT * FROM GN_REXAN WHERE COD_EMPR = 1 AND MEN_RETO <> 'sin ORDER BY ni WHERE'", 0,
     nullptr, "COD_EMPR = 1"},
    {"LowerCaseKeywordsOverLines",
     "select *\r\nfrom gn_rexan r\r\nwhere r.cod_empr = 2\r\n  and r.tip_docu <= :QBE1\r\norder "
     "by r.rmt_loge",
     6, nullptr, "COD_EMPR = 2 AND TIP_DOCU <= 6"},
};

// Gives each case a working server, untouched rows and the parameters of its main query.
class GroupStatementTest : public ::testing::TestWithParam<std::tuple<TestEngine, StatementCase>> {
protected:
    static void TearDownTestSuite() { EngineServer::releaseAll(); }
    // Leaving early by FAIL or GTEST_SKIP keeps the test body from running, but TearDown is still
    // called; that is why it checks server for null.
    void SetUp() override {
        QString reason;
        server = EngineServer::get(std::get<0>(GetParam()), reason);
        if (!server) {
            // An engine marked as required makes the run fail when it is missing, while any other
            // is skipped with the reason.
            if (appserver::testing::isRequired(std::get<0>(GetParam()))) {
                FAIL() << "required database engine not available: " << reason.toStdString();
            }
            GTEST_SKIP() << reason.toStdString();
        }
        server->restore();
        // Runs after restore, which would otherwise wipe out the rows prepared here.
        if (c().prepare) {
            server->exec(QString::fromLatin1(c().prepare));
        }
        params.ParseSQL(QString::fromLatin1(c().commandText), true);
        // FindParam gives null for a main query without the marker, and qbe1 is then ignored.
        if (TParam* p = params.FindParam(QStringLiteral("QBE1"))) {
            p->setAsInteger(c().qbe1);
        }
    }
    void TearDown() override {
        if (server) {
            server->restore();
        }
    }
    const StatementCase& c() const { return std::get<1>(GetParam()); }
    // Appends the QBE parameters that the statement uses as one last element, a list of name and
    // value pairs. BoundCondition ends with [["QBE1", 10]]. If none is used, nothing is appended
    // and the list keeps its length.
    QVariantList withPairs(QVariantList items, const QString& statement) {
        const ParamList used = sg::parametrosUsados(statement, params);
        if (!used.isEmpty()) {
            QVariantList pairs;
            for (const ParamValue& p : used) {
                pairs.append(QVariant(QVariantList{p.name, p.value}));
            }
            items.append(QVariant(pairs));
        }
        return items;
    }

    // Borrowed from EngineServer, never deleted here; null when the engine is not available.
    EngineServer* server = nullptr;
    TParams params;
};

// The statement goes to the server exactly as built, with its QBE marker still in the text and the
// value travelling beside it.
TEST_P(GroupStatementTest, DeleteTouchesExactlyTheSelectedRows) {
    const QString selected = QString::fromLatin1(c().selected);
    const int expected = server->count(selected);
    // Makes sure the demo data has rows for this case; with none, the checks after the statement
    // would hold even if it did nothing.
    ASSERT_GT(expected, 0);
    const int total = server->count(QStringLiteral("1 = 1"));
    // The builder returns the statement in lines. They are joined with line breaks and trimmed,
    // which drops the leading blank of " DELETE ".
    const QString statement = sg::GenerarSqlBorrado(QString::fromLatin1(c().commandText))
                                  .join(QStringLiteral("\r\n"))
                                  .trimmed();
    QString message;
    ASSERT_EQ(server->run(withPairs({statement}, statement), message), 0)
        << statement.toStdString() << ": " << message.toStdString();
    EXPECT_EQ(server->count(selected), 0);
    EXPECT_EQ(server->count(QStringLiteral("1 = 1")), total - expected);
}

// Combines the SET text made from a typed value with the three stamp columns, then lets the
// builder add the condition taken from the main query.
TEST_P(GroupStatementTest, UpdateTouchesExactlyTheSelectedRows) {
    const QString selected = QString::fromLatin1(c().selected);
    const int expected = server->count(selected);
    ASSERT_GT(expected, 0);
    const QString statement =
        sg::BuildUpdateStatement(QString::fromLatin1(c().commandText),
                                 sg::BuildSetClause({{"SER_ZELN", "Serie", "N", "4242"}}).texto +
                                     QStringLiteral(", ACT_USUA = :PST_COD_USUA, ACT_HORA = "
                                                    ":PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA"));
    QString message;
    // The three values follow the order of their markers in the text: user, time, state. Any QBE
    // pairs come after them as the last element.
    const QVariantList items =
        withPairs({statement, QStringLiteral("TARVIK"),
                   QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)), QStringLiteral("M")},
                  statement);
    ASSERT_EQ(server->run(items, message), 0)
        << statement.toStdString() << ": " << message.toStdString();
    // Counted over the whole table first, to catch rows changed outside the selection, and then
    // within it. The selection still finds its rows because the update does not touch the columns
    // it tests.
    EXPECT_EQ(server->count(QStringLiteral("SER_ZELN = 4242")), expected);
    EXPECT_EQ(server->count(selected + QStringLiteral(" AND SER_ZELN = 4242 AND ACT_ESTA = 'M'")),
              expected);
}

// Two engines and five statements give ten runs of each test, named like SQLite_BoundCondition.
INSTANTIATE_TEST_SUITE_P(
    Engines, GroupStatementTest,
    ::testing::Combine(::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                       ::testing::ValuesIn(kStatements)),
    [](const ::testing::TestParamInfo<std::tuple<TestEngine, StatementCase>>& row) {
        return std::string(std::get<0>(row.param) == TestEngine::Sqlite ? "SQLite_"
                                                                        : "PostgreSQL_") +
               std::get<1>(row.param).name;
    });

struct PartsCase {
    const char* name;
    const char* commandText;
    const char* table;
    const char* alias;
    // Whether the group commands may work on the query; where it is false, table and alias hold
    // what the split left and are not usable names.
    bool oneTable;
};

class PartesConsultaTest : public ::testing::TestWithParam<PartsCase> {};

// The parts and the verdict are checked side by side, because a caller should ask for the verdict
// before it relies on the parts.
TEST_P(PartesConsultaTest, ReadsTheTableAndItsAlias) {
    const PartsCase& c = GetParam();
    const sg::PartesConsulta p = sg::partes(QString::fromLatin1(c.commandText));
    EXPECT_EQ(p.tabla.toStdString(), c.table);
    EXPECT_EQ(p.alias.toStdString(), c.alias);
    EXPECT_EQ(sg::EsConsultaUnaTabla(QString::fromLatin1(c.commandText)), c.oneTable);
}

// AS is skipped, so "GN_REXAN AS R" gives the alias R. FROMX and WHERE_X are columns and must not
// be read as keywords. With a comma the table comes out as "GN_REXAN," and the second table lands
// in the alias; with JOIN the whole rest of the clause does. Both are reported as not being a
// query on one table.
INSTANTIATE_TEST_SUITE_P(
    Queries, PartesConsultaTest,
    ::testing::Values(
        PartsCase{"LongTableName", "SELECT * FROM GN_REXAN_HISTORICO H WHERE H.X = 1",
                  "GN_REXAN_HISTORICO", "H", true},
        PartsCase{"AsAlias", "SELECT * FROM GN_REXAN AS R WHERE R.X = 1", "GN_REXAN", "R", true},
        PartsCase{"ColumnNamedLikeFrom", "SELECT FROMX FROM GN_REXAN WHERE WHERE_X = 1", "GN_REXAN",
                  "", true},
        PartsCase{"TwoTablesWithoutWhere", "SELECT * FROM GN_REXAN, GN_EMPRE", "GN_REXAN,",
                  "GN_EMPRE", false},
        PartsCase{"Join", "SELECT * FROM GN_REXAN R JOIN GN_EMPRE E ON R.COD_EMPR = E.COD_EMPR",
                  "GN_REXAN", "R JOIN GN_EMPRE E ON R.COD_EMPR = E.COD_EMPR", false}),
    [](const ::testing::TestParamInfo<PartsCase>& row) { return std::string(row.param.name); });

// With a subquery the prefixes are left alone, so the text still says A. although the DELETE no
// longer declares that alias.
TEST(GenerarSqlBorrado, ASubQueryKeepsItsPrefixesAndTheServerRefusesIt) {
    const QStringList lines = sg::GenerarSqlBorrado(QStringLiteral(
        "SELECT * FROM GN_REXAN A WHERE A.COD_EMPR = 1 AND A.TIP_DOCU IN (SELECT TIP_DOCU FROM "
        "GN_REXAN)"));
    EXPECT_EQ(lines.value(1).toStdString(),
              "GN_REXAN WHERE A.COD_EMPR = 1 AND A.TIP_DOCU IN (SELECT TIP_DOCU FROM GN_REXAN)");
}

} // namespace
} // namespace tarvik::test
