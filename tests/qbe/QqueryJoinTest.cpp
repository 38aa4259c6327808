// The joined query on the contract and employee tables: its text, and the rows it
// finds on every engine.
#include "QbeServer.h"

#include "qbe/QbeExpression.h"
#include "qbe/QqueryJoin.h"

#include <QSqlError>
#include <QSqlQuery>
#include <set>

using namespace tarvik;
using namespace tarvik::qbe::testing;

namespace {

// A log query for company 5 on a table that has company and employee codes but is not joined by
// contract number. Tests change only the fields they are about.
QqueryJoinData logQuery() {
    QqueryJoinData d;
    d.sqlOrig = QStringLiteral("SELECT RMT_LOGE, NOM_FILE FROM GN_REXAN");
    d.tabEmpr = QStringLiteral("GN_REXAN");
    d.codEmpr = QStringLiteral("5");
    d.existeContrato = false;
    d.tieneCodEmpr = true;
    d.formatoFecha = QStringLiteral("dd/mm/yyyy");
    return d;
}

TEST(QqueryJoinText, CompanyFiveActiveEmployees) {
    QqueryJoinData d = logQuery();
    d.indicador = QStringLiteral("A");
    d.consulta = QStringLiteral(" and (COD_RETO=0)");
    QqueryJoin(d);
    // The original column list gives way to GN_REXAN.*, the chosen employees become a subquery on
    // the contract table, and the dialog's text, which already opens with "and", is appended as it
    // stands.
    EXPECT_EQ(d.commandText,
              QStringLiteral(
                  "SELECT GN_REXAN.* FROM GN_REXAN GN_REXAN WHERE GN_REXAN.COD_EMPR = 5 AND "
                  "GN_REXAN.COD_EMPL IN (SELECT DISTINCT GN_REXAN.COD_EMPL FROM GN_REXAN, NM_CONTR "
                  "WHERE GN_REXAN.COD_EMPR = 5 AND GN_REXAN.COD_EMPR = NM_CONTR.COD_EMPR AND "
                  "GN_REXAN.COD_EMPL = NM_CONTR.COD_EMPL AND NM_CONTR.IND_ACTI in ('A')) and "
                  "(COD_RETO=0)"));
    // The company code and the state letters are written into the text, so nothing is left to
    // bind.
    EXPECT_TRUE(d.params.isEmpty());
}

TEST(QqueryJoinText, ComposesTheOpenCases) {
    struct Case {
        const char* name;
        QString sqlOrig;
        int tag;
        QString codEmpr;
        QString consulta;
        QString expected;
    };
    // Company "0" means no company restriction. The first row therefore compares company and
    // employee code as a pair, because an employee code alone can repeat between companies, and
    // the dialog's leading "where" turns into "and" since a WHERE is already open. In the second
    // row the initial condition contains an OR; it is bracketed in both the outer query and the
    // subquery, so that the conditions joined to it with AND apply to both of its halves.
    const QList<Case> cases = {
        {"NoCompanyDialogTextOpeningWithWhere", QStringLiteral("SELECT * FROM GN_CONOT"), 0,
         QStringLiteral("0"), QStringLiteral(" where  (RMT_NOTA=1)"),
         QStringLiteral(
             "SELECT GN_CONOT.* FROM GN_CONOT GN_CONOT WHERE (GN_CONOT.COD_EMPR, "
             "GN_CONOT.COD_EMPL) IN "
             "(SELECT DISTINCT GN_CONOT.COD_EMPR, GN_CONOT.COD_EMPL FROM GN_CONOT, NM_CONTR, "
             "BI_EMPLE WHERE "
             "GN_CONOT.COD_EMPR = NM_CONTR.COD_EMPR AND GN_CONOT.COD_EMPL = "
             "NM_CONTR.COD_EMPL AND NM_CONTR.IND_ACTI in ('I','B') AND GN_CONOT.COD_EMPR "
             "= BI_EMPLE.COD_EMPR AND GN_CONOT.COD_EMPL = BI_EMPLE.COD_EMPL AND (UPPER "
             "(BI_EMPLE.NOM_EMPL) LIKE UPPER (:QBEJ1))) and (RMT_NOTA=1)")},
        {"InitialWhereKeptAsACondition",
         QStringLiteral("SELECT * FROM GN_CONOT WHERE FOR_NOTA = 'F' OR FOR_NOTA = 'G'"), 1,
         QStringLiteral("1"), QString(),
         QStringLiteral(
             "SELECT GN_CONOT.* FROM GN_CONOT GN_CONOT WHERE GN_CONOT.COD_EMPR = 1 AND "
             "(FOR_NOTA = 'F' OR FOR_NOTA = 'G') AND GN_CONOT.COD_EMPL IN (SELECT "
             "DISTINCT GN_CONOT.COD_EMPL FROM GN_CONOT, NM_CONTR, BI_EMPLE WHERE "
             "GN_CONOT.COD_EMPR = 1 AND (FOR_NOTA = 'F' OR FOR_NOTA = 'G') AND "
             "GN_CONOT.COD_EMPR = NM_CONTR.COD_EMPR AND GN_CONOT.COD_EMPL = "
             "NM_CONTR.COD_EMPL AND NM_CONTR.IND_ACTI in ('I','B') AND GN_CONOT.COD_EMPR "
             "= BI_EMPLE.COD_EMPR AND GN_CONOT.COD_EMPL = BI_EMPLE.COD_EMPL AND (UPPER "
             "(BI_EMPLE.NOM_EMPL) LIKE UPPER (:QBEJ1)))")},
    };
    for (const Case& c : cases) {
        QqueryJoinData d;
        d.sqlOrig = c.sqlOrig;
        d.tag = c.tag;
        d.codEmpr = c.codEmpr;
        d.tabEmpr = QStringLiteral("GN_CONOT");
        d.existeContrato = false;
        d.tieneCodEmpr = true;
        // The letters are given as BI but come out as ('I','B'), so the order in the text does not
        // follow the order of input.
        d.indicador = QStringLiteral("BI");
        d.filtroEmple = true;
        d.emple[0] = QStringLiteral("ju%");
        d.consulta = c.consulta;
        QqueryJoin(d);
        EXPECT_EQ(d.commandText, c.expected) << c.name;
        // Stops the test when the count is wrong, because the next line reads the first element.
        ASSERT_EQ(d.params.size(), 1);
        EXPECT_EQ(d.params[0].value, QStringLiteral("ju%"));
    }
}

// The table queried is the contract table itself, so it appears once in FROM and no subquery is
// built. The join conditions then compare each column with itself, which excludes a row only when
// one of those columns is null.
TEST(QqueryJoinText, NamesNoTableTwice) {
    QqueryJoinData d;
    d.sqlOrig = QStringLiteral("SELECT * FROM NM_CONTR");
    d.tabEmpr = QStringLiteral("NM_CONTR");
    d.existeContrato = true;
    d.tieneCodEmpr = true;
    d.indicador = QStringLiteral("J");
    QqueryJoin(d);
    EXPECT_EQ(
        d.commandText,
        QStringLiteral("SELECT NM_CONTR.* FROM NM_CONTR WHERE NM_CONTR.COD_EMPR = "
                       "NM_CONTR.COD_EMPR AND NM_CONTR.COD_EMPL = NM_CONTR.COD_EMPL AND "
                       "NM_CONTR.NRO_CONT = NM_CONTR.NRO_CONT AND NM_CONTR.IND_ACTI in ('J')"));
}

TEST(QqueryJoinText, FilterValuesThatCannotBeReadAreRefusedByRow) {
    QqueryJoinData d = logQuery();
    d.filtroContr = true;
    d.filtroEmple = true;
    // Four filters are set and two are refused: this one is not a number, and the 31st of February
    // does not exist. The comparison with a quoted date and the one with two alternatives are
    // accepted, so they are missing from the expected list.
    d.contr[1] = QStringLiteral("10) OR (1=1");
    d.contr[19] = QStringLiteral("31/02/2020");
    d.emple[6] = QStringLiteral("> '01/01/1990'");
    d.contr[2] = QStringLiteral("> 5 or COD_CENP < 2");
    const QStringList expected = {
        QStringLiteral("Filtro «Centro de Costo»: «10) OR (1=1» no es un número"),
        QStringLiteral("Filtro «Fecha de Contrato»: «31/02/2020» no es una fecha con el formato "
                       "dd/mm/yyyy")};
    EXPECT_EQ(RevisarFiltros(d), expected);
    try {
        // Building the query repeats the check and throws the same lines under a heading, instead
        // of dropping the bad filters and running with the rest.
        QqueryJoin(d);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("No se aplicaron estos filtros:\n") + expected.join(u'\n'));
    }
}

TEST(QqueryJoinText, CompanyCodeMustBeDigits) {
    QqueryJoinData d = logQuery();
    d.indicador = QStringLiteral("A");
    // The code goes into the statement as a bare number, not as a parameter, so anything other
    // than digits has to be refused before the text is built.
    d.codEmpr = QStringLiteral("1 OR 1=1");
    try {
        QqueryJoin(d);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Código de empresa no válido: «1 OR 1=1»"));
    }
}

TEST(AgregarCondicion, ComparesEachFormOfValue) {
    struct Case {
        QbeFiltro::Forma forma;
        QString value;
        QString expected;
    };
    using F = QbeFiltro::Forma;
    // An empty value adds no condition at all. Patterns and dates travel as parameters, while
    // numbers are parsed and written out again, as ">5" becoming "T.C > 5" shows; a column named
    // inside the value gets the table's prefix. A single date becomes a range that includes its
    // start and excludes its end, so a stored time of day does not hide the row.
    for (const Case& c : {
             Case{F::Patron, QString(), QString()},
             Case{F::Patron, QStringLiteral("O'Ne%"),
                  QStringLiteral("(UPPER (T.C) LIKE UPPER (:QBEJ1))")},
             Case{F::Valor, QStringLiteral("10"), QStringLiteral("(T.C=10)")},
             Case{F::Valor, QStringLiteral(">5"), QStringLiteral("(T.C > 5)")},
             Case{F::Valor, QStringLiteral("in (1,2) or C = 7"),
                  QStringLiteral("(T.C IN (1, 2) or T.C = 7)")},
             Case{F::Fecha, QStringLiteral("15/03/2015"),
                  QStringLiteral("((T.C >= :QBEJ1 AND T.C < :QBEJ2))")},
         }) {
        QStringList conditions;
        // A new set for each row, so numbering starts again at QBEJ1. The prefix differs from the
        // QBE1 style of the dialog's own parameters, which lets both kinds share one statement.
        qbe::QbeParams params(QStringLiteral("QBEJ"));
        AgregarCondicion(QStringLiteral("T"), conditions, QStringLiteral("C"), c.forma, c.value,
                         QStringLiteral("dd/mm/yyyy"), params);
        // The separator would show up if a value had produced more than one condition; an empty
        // list joins to an empty string.
        EXPECT_EQ(conditions.join(u'|'), c.expected) << c.value.toStdString();
    }
}

// ---- on the engines ------------------------------------------------------------

class QqueryJoinOnServer : public EngineTest {
protected:
    // The server is shared by the tests of the suite, so the tables are emptied and filled again
    // before each one.
    void SetUp() override {
        EngineTest::SetUp();
        // The base method may have skipped or failed without setting a server, and db() would then
        // dereference a null pointer.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        QSqlDatabase direct = db().database().direct();
        QSqlQuery q(direct);
        // Employee code 100 exists in companies 1 and 2, to tell a match on the pair from a match
        // on the code alone. Juan, 100 in company 1, has an active contract 1 at cost centre 10
        // and a contract 2 in state J at centre 30. Notes 1, 2 and 3 belong to Juan, Ana and
        // Pedro; note 4 belongs to employee 102, who has neither an employee row nor a contract,
        // so no employee or contract filter can find it.
        for (const char* sql : {
                 "DELETE FROM BI_EMPLE",
                 "DELETE FROM NM_CONTR",
                 "DELETE FROM GN_CONOT",
                 "INSERT INTO BI_EMPLE (COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL, SEX_EMPL) VALUES "
                 "(1, 100, 'Juan', 'Pérez', 'M'), (1, 101, 'Ana', 'O''Neil', 'F'), "
                 "(2, 100, 'Pedro', 'Gómez', 'M')",
                 "INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, COD_CCOS, IND_ACTI) VALUES "
                 "(1, 100, 1, 10, 'A'), (1, 101, 1, 20, 'I'), (2, 100, 1, 10, 'A'), "
                 "(1, 100, 2, 30, 'J')",
                 // The mail details of generic notes, which every user reads.
                 "DELETE FROM GN_NOTAS WHERE FOR_NOTA IN ('F', 'G')",
                 "INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, TIP_ALER, TEM_NOTA) VALUES "
                 "('F', 1, 'G', 'x'), ('F', 2, 'G', 'x'), ('G', 3, 'G', 'x'), ('F', 4, 'G', 'x')",
                 "INSERT INTO GN_CONOT (FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL) VALUES "
                 "('F', 1, 1, 100), ('F', 2, 1, 101), ('G', 3, 2, 100), ('F', 4, 1, 102)",
             }) {
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << q.lastError().text().toStdString();
        }
        const QString fecha =
            QStringLiteral("UPDATE NM_CONTR SET FEC_INGR = :f WHERE NRO_CONT = 2");
        ASSERT_TRUE(q.prepare(fecha));
        // The time of 8:30 makes this a real test of the date filter: a plain comparison with
        // midnight of that day would miss the contract.
        q.bindValue(0, QDateTime(QDate(2015, 3, 15), QTime(8, 30)));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // Builds the query, runs it through the server and collects one integer column. The result is
    // a set, so row order and repeated values do not count. A statement that fails also gives an
    // empty set, but fetch has already failed the test by then.
    std::set<int> run(QqueryJoinData& d, const char* key) {
        QqueryJoin(d);
        const DataPacket p = db().fetch(d.commandText, d.params);
        std::set<int> keys;
        const int column = p.indexOf(QString::fromLatin1(key));
        for (qsizetype r = 0; r < p.rows.rowCount(); ++r) {
            keys.insert(p.rows.value(r, column).toInt());
        }
        return keys;
    }
};

// The notes table with the given company and no filters; "0" or an empty string leaves the company
// open.
QqueryJoinData notes(const char* company) {
    QqueryJoinData d;
    d.sqlOrig = QStringLiteral("SELECT * FROM GN_CONOT");
    d.tabEmpr = QStringLiteral("GN_CONOT");
    d.codEmpr = QString::fromLatin1(company);
    d.existeContrato = false;
    d.tieneCodEmpr = true;
    d.formatoFecha = QStringLiteral("dd/mm/yyyy");
    return d;
}

TEST_P(QqueryJoinOnServer, FindsTheRowsOfTheChosenEmployees) {
    struct Case {
        const char* name;
        std::function<void(QqueryJoinData&)> set;
        std::set<int> expected;
    };
    const QList<Case> cases = {
        {"Active", [](QqueryJoinData& d) { d.indicador = QStringLiteral("A"); }, {1}},
        {"InactiveAndRetired",
         [](QqueryJoinData& d) { d.indicador = QStringLiteral("JI"); },
         {1, 2}},
        {"CostCentre",
         [](QqueryJoinData& d) {
             d.filtroContr = true;
             d.contr[1] = QStringLiteral("20");
         },
         {2}},
        {"CostCentreAbove",
         [](QqueryJoinData& d) {
             // Centres 20 and 30 are above 15. The second is on Juan's contract 2, so one matching
             // contract is enough to bring in his note.
             d.filtroContr = true;
             d.contr[1] = QStringLiteral("> 15");
         },
         {1, 2}},
        {"ContractDate",
         [](QqueryJoinData& d) {
             d.filtroContr = true;
             d.contr[19] = QStringLiteral("15/03/2015");
         },
         {1}},
        {"NamePattern",
         [](QqueryJoinData& d) {
             d.filtroEmple = true;
             d.emple[0] = QStringLiteral("ju%");
         },
         {1}},
        {"QuoteInsideTheValue",
         [](QqueryJoinData& d) {
             // The quote reaches the engine inside a bound value, so it needs no doubling and
             // matches O'Neil whatever the case.
             d.filtroEmple = true;
             d.emple[1] = QStringLiteral("o'n%");
         },
         {2}},
        {"InjectionInAPatternFindsNothing",
         [](QqueryJoinData& d) {
             // The whole string is bound as one pattern, and no name looks like it. Had it become
             // part of the statement, the always-true half would have returned notes.
             d.filtroEmple = true;
             d.emple[0] = QStringLiteral("x') OR ('1'='1");
         },
         {}},
        {"WithTheDialogsText",
         [](QqueryJoinData& d) {
             // The state letters alone would give notes 1 and 2; the dialog's condition, bound to
             // 1, then removes the first. The order by has to stay at the very end of the finished
             // statement.
             d.indicador = QStringLiteral("AI");
             d.consulta = QStringLiteral(" and (GN_CONOT.RMT_NOTA > :QBE1) order by RMT_NOTA");
             d.consultaParams = {ParamValue{QStringLiteral("QBE1"), TFieldType::ftInteger, 1}};
         },
         {2}},
    };
    for (const Case& c : cases) {
        QqueryJoinData d = notes("1");
        c.set(d);
        EXPECT_EQ(run(d, "RMT_NOTA"), c.expected) << c.name;
    }
    // The log table still has all its demo rows after every case, the hostile value included.
    EXPECT_EQ(db().rexanCount(), QbeServer::kRexanRows);
}

TEST_P(QqueryJoinOnServer, WithoutCompanyEmployeesStayWithinTheirCompany) {
    QqueryJoinData d = notes("0");
    d.filtroEmple = true;
    d.emple[0] = QStringLiteral("Pedro");
    d.consulta = QStringLiteral(" where  (RMT_NOTA < 10)");
    // Pedro is employee 100 of company 2. Comparing employee codes alone would also bring in note
    // 1, which belongs to employee 100 of company 1.
    EXPECT_EQ(run(d, "RMT_NOTA"), (std::set<int>{3}));
    QqueryJoinData active = notes("");
    active.indicador = QStringLiteral("A");
    // An empty company code behaves like "0": the active contracts are those of Juan and Pedro,
    // one in each company.
    EXPECT_EQ(run(active, "RMT_NOTA"), (std::set<int>{1, 3}));
}

TEST_P(QqueryJoinOnServer, InitialWhereClauseStillHolds) {
    QqueryJoinData d = notes("0");
    d.sqlOrig = QStringLiteral("SELECT * FROM GN_CONOT WHERE FOR_NOTA = 'G' OR RMT_NOTA = 2");
    d.tag = 1;
    d.indicador = QStringLiteral("AI");
    // Juan has an active contract, so it is the initial clause alone that keeps note 1 out.
    EXPECT_EQ(run(d, "RMT_NOTA"), (std::set<int>{2, 3}));
}

TEST_P(QqueryJoinOnServer, PerContractTableJoinsOnTheContractNumber) {
    QqueryJoinData d;
    d.sqlOrig = QStringLiteral("SELECT * FROM NM_CONTR C");
    d.tabEmpr = QStringLiteral("C");
    d.codEmpr = QStringLiteral("1");
    d.existeContrato = true;
    d.tieneCodEmpr = true;
    d.indicador = QStringLiteral("J");
    d.filtroEmple = true;
    d.emple[0] = QStringLiteral("JUAN");
    // Juan has two contracts, and the one in state J is at centre 30. Joining by employee without
    // the contract number would return centre 10 as well. The pattern has no wildcard and still
    // matches "Juan", since case is ignored.
    EXPECT_EQ(run(d, "COD_CCOS"), (std::set<int>{30}));
}

// A ticked filter box whose cells hold only blanks joins nothing: the dialog's own
// text then opens the WHERE, with or without a company.
TEST_P(QqueryJoinOnServer, BlankFiltersLeaveTheDialogsTextRunnable) {
    for (const char* company : {"0", "1"}) {
        QqueryJoinData d;
        d.sqlOrig = QStringLiteral("SELECT C.* FROM NM_CONTR C");
        d.tabEmpr = QStringLiteral("C");
        d.codEmpr = QString::fromLatin1(company);
        d.existeContrato = true;
        d.tieneCodEmpr = true;
        d.filtroContr = true;
        d.contr[1] = QStringLiteral("   ");
        d.filtroEmple = true;
        d.emple[0] = QStringLiteral(" ");
        // With a company the statement already has a WHERE, so the text must open with "and";
        // without one it must bring its own "where".
        d.consulta = restringeEmpresa(d.codEmpr) ? QStringLiteral(" and (C.NRO_CONT = 1)")
                                                 : QStringLiteral(" where  (C.NRO_CONT = 1)");
        SCOPED_TRACE(company);
        // Contract number 1 belongs to three employees, at centres 10, 20 and 10. The set folds
        // the repeated value, so both companies give the same answer even though "0" also finds
        // the row of company 2.
        EXPECT_EQ(run(d, "COD_CCOS"), (std::set<int>{10, 20}));
        // The table's alias followed directly by "and" would mean that the WHERE had been left
        // out.
        EXPECT_FALSE(d.commandText.contains(QStringLiteral("C and")))
            << d.commandText.toStdString();
    }
}

// Each test of the fixture runs once per engine; where an engine cannot run, SetUp skips or fails
// it.
INSTANTIATE_TEST_SUITE_P(Engines, QqueryJoinOnServer,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace
