// The QBE button's reading of the command text and the field list it offers.
#include "qbe/TQSDBQbe.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The items list is compared only where join is true, so a case without a join can leave it at its
// empty default.
struct AnalysisCase {
    const char* name;
    const char* sql;
    const char* tabEmpr;
    bool join;
    bool alias;
    bool biEmple;
    bool nmContr;
    QStringList items = {};
};

class AnalizarSQLTest : public ::testing::TestWithParam<AnalysisCase> {};

// Each case goes through a fresh dataset and button: the command text is set first, then the
// dataset is handed over, and Inicializar(false) does the reading that the getters report.
TEST_P(AnalizarSQLTest, FindsTheMainTableAndTheSelectItems) {
    const AnalysisCase& c = GetParam();
    TClientDataSet cds;
    cds.SetCommandText(QString::fromLatin1(c.sql));
    TQSDBQbe button;
    button.setDataset(&cds);
    button.Inicializar(false);
    EXPECT_EQ(button.mainTableReference(), QString::fromLatin1(c.tabEmpr));
    EXPECT_EQ(button.hasJoin(), c.join);
    EXPECT_EQ(button.hasAlias(), c.alias);
    EXPECT_EQ(button.namesEmployees(), c.biEmple);
    EXPECT_EQ(button.namesContracts(), c.nmContr);
    if (c.join) {
        QStringList items;
        for (int i = 0; i < button.selectItems().Count(); ++i) {
            items << button.selectItems()[i];
        }
        EXPECT_EQ(items, c.items);
    }
    // The button's copy is trimmed before the comparison but the case's text is not, so an sql
    // entry must have no blanks at either end.
    EXPECT_EQ(button.initialCommandText().Text().trimmed(), QString::fromLatin1(c.sql));
}

// In AliasAndEmployees the first FROM entry, "GN_REXAN R", makes R the main table reference,
// "A.COD_EMPL" stays whole and "B.NOM_EMPL NOMBRE" is reduced to NOMBRE. WhereIsNotPartOfFrom
// names NM_CONTR after WHERE, which must not count as a table. In the last case the comma after
// DISTINCT makes it an item of its own, which is dropped so that only R.X remains, and the
// lower-case nm_contr is still recognised.
const AnalysisCase kAnalysis[] = {
    {"LogQuery", "SELECT RMT_LOGE, NOM_FILE FROM GN_REXAN", "GN_REXAN", false, false, false, false},
    {"AliasAndEmployees", "SELECT A.COD_EMPL, B.NOM_EMPL NOMBRE FROM GN_REXAN R, BI_EMPLE B", "R",
     true, true, true, false, QStringList{QStringLiteral("A.COD_EMPL"), QStringLiteral("NOMBRE")}},
    {"WhereIsNotPartOfFrom", "SELECT * FROM GN_REXAN WHERE NM_CONTR = 1", "GN_REXAN", false, false,
     false, false},
    {"DistinctItemIsLeftOut", "SELECT DISTINCT, R.X FROM nm_contr R, GN_REXAN", "R", true, true,
     false, true, QStringList{QStringLiteral("R.X")}},
};

// GoogleTest builds the test's name from this string, so a new case needs a unique name made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, AnalizarSQLTest, ::testing::ValuesIn(kAnalysis),
                         [](const auto& param) { return std::string(param.param.name); });

class LlenarCamposTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the tests below address the offered fields by index, and the list
        // follows this order.
        const std::pair<const char*, TFieldType> defs[] = {
            {"COD_EMPR", TFieldType::ftInteger},  {"ACT_USUA", TFieldType::ftString},
            {"CAS_CONT", TFieldType::ftInteger},  {"ADJ_GUID", TFieldType::ftString},
            {"NOM_FILE", TFieldType::ftString},   {"MEN_RETO", TFieldType::ftMemo},
            {"FEC_TRAN", TFieldType::ftDateTime}, {"RMT_LOGE", TFieldType::ftFloat},
            {"IMAGEN", TFieldType::ftBlob},       {"NOM_LARGO_X", TFieldType::ftString},
        };
        // Only string fields are given a length, 40; the other types get 0.
        for (const auto& [name, type] : defs) {
            cds.FieldDefs().Add(QString::fromLatin1(name), type,
                                type == TFieldType::ftString ? 40 : 0);
        }
        // The field objects are looked up by name below, so the dataset has to be created from its
        // definitions before a label or visibility can be set.
        cds.CreateDataSet();
        cds.SetCommandText(QStringLiteral("SELECT * FROM GN_REXAN"));
        cds.FieldByName(QStringLiteral("FEC_TRAN"))->setDisplayLabel(QStringLiteral("Fecha"));
        cds.FieldByName(QStringLiteral("CAS_CONT"))->setVisible(false);
        button.setDataset(&cds);
    }

    // Gives one string per offered field, such as "NOM_FILE:S", so that name, kind and order are
    // checked in a single comparison.
    QStringList names() const {
        QStringList list;
        for (const TArCampos& c : button.campos()) {
            list << c.lStNombCampo + u':' + c.lStTipoCampo;
        }
        return list;
    }

    // Declared before the button so that it is destroyed after it; the button holds a pointer to
    // this dataset.
    TClientDataSet cds;
    TQSDBQbe button;
};

// Five of the ten fields are left: the company, audit and blob columns and the hidden CAS_CONT are
// missing. The float RMT_LOGE has kind I, the same letter the integer columns get below.
TEST_F(LlenarCamposTest, OffersTheQueryableFieldsWithTheirKinds) {
    button.Inicializar(false);
    button.LlenarCampos();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("NOM_FILE:S"), QStringLiteral("MEN_RETO:M"),
                                    QStringLiteral("FEC_TRAN:D"), QStringLiteral("RMT_LOGE:I"),
                                    QStringLiteral("NOM_LARGO_X:S")}));
    EXPECT_EQ(button.campos()[2].lStDescCampo, QStringLiteral("Fecha"));
    EXPECT_TRUE(button.ExcluirCampos().IndexOf(QStringLiteral("CAS_CONT")) >= 0);

    // A shown CAS_CONT is offered even when listed; the auditor sees the audit columns,
    // and Refrescar offers the company column.
    cds.FieldByName(QStringLiteral("CAS_CONT"))->setVisible(true);
    button.setRefrescar(true);
    button.Inicializar(true);
    button.LlenarCampos();
    // Only the first three entries are compared, and they come in definition order; what follows
    // them is not checked here.
    EXPECT_EQ(names().mid(0, 3),
              (QStringList{QStringLiteral("COD_EMPR:I"), QStringLiteral("ACT_USUA:S"),
                           QStringLiteral("CAS_CONT:I")}));
    EXPECT_LT(button.ExcluirCampos().IndexOf(QStringLiteral("CAS_CONT")), 0);
}

// With the alias R in the command text the offered names gain the prefix "R.". The second
// LlenarCampos builds the list again, and an expression typed before has to find its field by
// name: " carta% " returns trimmed as "carta%", while the one on the long name comes back empty.
TEST_F(LlenarCamposTest, ExpressionsFollowTheFieldOfTheSameName) {
    cds.SetCommandText(QStringLiteral("SELECT * FROM GN_REXAN R"));
    button.Inicializar(false);
    button.LlenarCampos();
    // An assertion rather than an expectation, because the writes by index below make sense only
    // if the list starts with this field.
    ASSERT_EQ(button.campos()[0].lStNombCampo, QStringLiteral("R.NOM_FILE"));
    button.campos()[0].lStValoCampo = QStringLiteral(" carta% ");
    button.campos()[4].lStValoCampo = QStringLiteral("= 'x'"); // R.NOM_LARGO_X: key cut at 8
    button.LlenarCampos();
    EXPECT_EQ(button.campos()[0].lStValoCampo, QStringLiteral("carta%"));
    EXPECT_EQ(button.campos()[4].lStValoCampo, QString());
}

// A filter value the join cannot read is refused before the dataset is touched: it
// keeps the query it showed.
TEST_F(LlenarCamposTest, RefusedJoinLeavesTheDatasetAsItWas) {
    // Initialised on the plain SELECT from SetUp, before the filtered text is set, so the text
    // expected at the end differs from the one the button read first.
    button.Inicializar(false);
    button.FCodEmpr = QStringLiteral("5");
    const QString shown = QStringLiteral("SELECT * FROM GN_REXAN WHERE COD_EMPR = 5 AND 1=0");
    cds.SetCommandText(shown);
    // The dataset must be open here, or finding it open after the refusal would prove nothing.
    ASSERT_TRUE(cds.Active());
    button.FBoFiltroAdicionalContr = true;
    // The value begins with the digits 12, so the exception also shows that a readable leading
    // number is not enough.
    button.FFiltrosContr[1] = QStringLiteral("12A'); DELETE FROM NM_CONTR");
    EXPECT_THROW(button.QqueryJoin(QStringLiteral(" and (NOM_FILE = 'x')"), {}), Exception);
    EXPECT_TRUE(cds.Active());
    EXPECT_EQ(cds.CommandText(), shown);
}

} // namespace
