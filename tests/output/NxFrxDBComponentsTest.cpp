/*
 * Checks how report datasets find their connection, turn the markers in their SQL into parameters
 * and feed the bands of a report. Sets of components form a chain whose newest member is returned
 * by TNxFrxDBComponents::current(), and a dataset takes its default connection from there. Setting
 * the SQL creates the query's parameters, UpdateParams fills them, and the run then reads the
 * rows. Since the head of the chain is shared, a set left alive by one test would change the
 * outcome of the next.
 */
#include "output/NxFrxDBComponents.h"
#include "data/InProcessSession.h"
#include "data/SClientDataSet.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tarvik;
using namespace tarvik::report;

namespace {

TEST(NxFrxDBComponentsChain, LastCreatedIsCurrentAndDestroyedOnesLeaveTheChain) {
    // Holds only while no other set is alive, so it also shows that earlier tests cleaned up.
    EXPECT_EQ(TNxFrxDBComponents::current(), nullptr);
    auto first = std::make_unique<TNxFrxDBComponents>();
    auto second = std::make_unique<TNxFrxDBComponents>();
    EXPECT_EQ(TNxFrxDBComponents::current(), second.get());
    EXPECT_EQ(second->OldComponents(), first.get());

    second.reset();
    EXPECT_EQ(TNxFrxDBComponents::current(), first.get());

    second = std::make_unique<TNxFrxDBComponents>();
    // Removing the older set leaves the head where it is, but the link of the newer one has to be
    // cleared or it would point to freed memory.
    first.reset();
    EXPECT_EQ(TNxFrxDBComponents::current(), second.get());
    EXPECT_EQ(second->OldComponents(), nullptr);
    second.reset();
    EXPECT_EQ(TNxFrxDBComponents::current(), nullptr);

    auto a = std::make_unique<TNxFrxDBComponents>();
    auto b = std::make_unique<TNxFrxDBComponents>();
    auto c = std::make_unique<TNxFrxDBComponents>();
    // Removing the middle of a, b, c must join its neighbours, so that c leads to a and the chain
    // can still be unwound from the head.
    b.reset();
    EXPECT_EQ(c->OldComponents(), a.get());
    c.reset();
    EXPECT_EQ(TNxFrxDBComponents::current(), a.get());
    a.reset();
    EXPECT_EQ(TNxFrxDBComponents::current(), nullptr);
    EXPECT_EQ(TNxFrxDBComponents::GetDescription(), u"Norvexa FrxDBComponents");
    EXPECT_EQ(TNxFrxDataSet::GetDescription(), u"Norvexa FrxDataset");
}

TEST(NxFrxDataSetConnection, PicksUpTheDefaultConnectionAndLetsGoOfDestroyedOnes) {
    {
        // With no set of components alive there is nothing to take a connection from, and the
        // property shows its text for an unassigned one.
        TNxFrxDataSet alone;
        EXPECT_EQ(alone.DataBase(), nullptr);
        EXPECT_FALSE(alone.DBConnected());
        EXPECT_EQ(TfrxDatabaseProperty(alone).GetValue(), u"(Sin asignar)");
    }

    auto defaultConnection = std::make_unique<SDCOMConnection>();
    defaultConnection->setObjectName(QStringLiteral("DCOMCnction"));
    TNxFrxDBComponents components;
    // Must happen before the dataset is created, which looks up the default connection at that
    // point.
    components.setDefaultDatabase(defaultConnection.get());

    TNxFrxDataSet query;
    EXPECT_EQ(query.DataBase(), defaultConnection.get());
    EXPECT_EQ(query.Query().RemoteServer(), defaultConnection.get());
    // Nothing here opens the connection, so this tells whether one is assigned and not whether a
    // session is running.
    EXPECT_TRUE(query.DBConnected());
    EXPECT_EQ(TfrxDatabaseProperty(query).GetValue(), u"DCOMCnction");

    auto own = std::make_unique<SDCOMConnection>();
    own->setObjectName(QStringLiteral("DCOMPropia"));
    query.setDataBase(own.get());
    EXPECT_EQ(TfrxDatabaseProperty(query).GetValue(), u"DCOMPropia");
    // When its own connection is destroyed the dataset returns to the default one instead of being
    // left without any.
    own.reset();
    EXPECT_EQ(query.DataBase(), defaultConnection.get());

    // With the default gone too, both the dataset and its inner query must drop the pointer, or
    // the query would keep a dangling server.
    defaultConnection.reset();
    EXPECT_EQ(query.DataBase(), nullptr);
    EXPECT_EQ(query.Query().RemoteServer(), nullptr);
    EXPECT_FALSE(query.DBConnected());
    EXPECT_EQ(TfrxDatabaseProperty(query).GetValue(), u"(Sin asignar)");
}

TEST(NxFrxDataSetSql, ParameterMarkersBecomeQueryParameters) {
    TNxFrxDataSet query;
    EXPECT_TRUE(query.SQL().isEmpty());
    // Changing the text is enough to pass the statement on and find its markers; the query need
    // not be opened. The line break has to survive in each copy.
    query.SQL().setText(QStringLiteral("SELECT * FROM GN_EMPRE\nWHERE COD_EMPR = :CODEMPR"));
    ASSERT_EQ(query.Query().Params().Count(), 1);
    EXPECT_EQ(query.Query().Params()[0].Name(), u"CODEMPR");
    EXPECT_EQ(query.Query().CommandText(), query.SQL().Text());
    EXPECT_EQ(query.Query().SQL().Text(), query.SQL().Text());
    EXPECT_EQ(query.Query().ProviderName(), u"DtsPTemporal");

    TStringList fields;
    TNxFrxDataSet empty;
    // Without a statement the list stays empty and no error is raised.
    empty.GetFieldList(fields);
    EXPECT_TRUE(fields.isEmpty());
}

// The report is declared last and is destroyed first, taking the query with it while the
// components and the connection still exist.
class NxFrxDataSetReport : public ::testing::Test {
protected:
    NxFrxDataSetReport() {
        components.setDefaultDatabase(&server.connection);
        query = new TNxFrxDataSet(&report);
        // Bands and expressions refer to the dataset by this user name, not by its object name.
        query->setUserName(QStringLiteral("QryEmpresas"));
        query->SQL().setText(
            QStringLiteral("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR >= :DESDE "
                           "ORDER BY COD_EMPR"));
    }

    // One master band over the query showing each company's name.
    QStringList runNames() {
        ReportPage* page = report.addPage(QStringLiteral("Page1"));
        Band* band = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
        band->setDataSetName(QStringLiteral("QryEmpresas"));
        band->setHeight(20);
        auto memo = std::make_unique<MemoView>();
        memo->setGeometry(QRectF(0, 0, 500, 20));
        memo->setText(QStringLiteral("[QryEmpresas.\"COD_EMPR\"] [QryEmpresas.\"NOM_EMPR\"]"));
        band->add(std::move(memo));
        report.prepareReport();
        QStringList lines;
        // std::get throws if an item is not a text, so the page may hold nothing but memos. Each
        // row of the query contributes one memo.
        for (const PreparedItem& item : report.preparedReport().pages.at(0).items) {
            lines += std::get<PreparedText>(item).lines;
        }
        return lines;
    }

    test::InProcessSession server{0};
    TNxFrxDBComponents components;
    Report report;
    TNxFrxDataSet* query = nullptr; // owned by the report
};

TEST_F(NxFrxDataSetReport, ParameterExpressionsAreEvaluatedWithTheReport) {
    EXPECT_EQ(report.findDataSet(QStringLiteral("qryempresas")), query);
    report.setVariable(QStringLiteral(" Globales"), QStringLiteral("EmpresaDesde"), 2);
    // The name is given in lower case on purpose: it must still match the marker :DESDE.
    TfrxParamItem& desde = query->Params().Add(QStringLiteral("desde"), TFieldType::ftInteger);
    desde.Expression = QStringLiteral("EmpresaDesde");

    const QStringList lines = runNames();
    // The expression yields 2, so COD_EMPR >= 2 leaves companies 2 and 3 of the demo data.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(u"2 Norvexa")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(u"3 Comercializadora")) << lines[1].toStdString();
    EXPECT_EQ(desde.Value, QVariant(2));
    EXPECT_TRUE(query->isParamBound(QStringLiteral("DESDE")));
    // The report's parameter keeps the number 2, but the query receives the string "2": types
    // other than dates and times are passed as text.
    EXPECT_EQ(query->Query().Params().ParamByName(QStringLiteral("DESDE")).Value(),
              QVariant(QStringLiteral("2")));

    TStringList fields;
    query->GetFieldList(fields);
    EXPECT_EQ(fields.lines(),
              (QStringList{QStringLiteral("COD_EMPR"), QStringLiteral("NOM_EMPR")}));
    // Once aliases are set, the list shows only the fields that have one, under the alias;
    // COD_EMPR drops out.
    query->FieldAliases().setText(QStringLiteral("NOM_EMPR=Empresa"));
    query->GetFieldList(fields);
    EXPECT_EQ(fields.lines(), QStringList{QStringLiteral("Empresa")});
}

TEST_F(NxFrxDataSetReport, ParametersKeepTheirTypeOnlyForDatesAndTimes) {
    query->SQL().setText(QStringLiteral("SELECT * FROM GN_EMPRE WHERE ACT_HORA < :HASTA"));
    TfrxParamItem& hasta = query->Params().Add(QStringLiteral("HASTA"), TFieldType::ftDateTime);
    // A value set directly, with no expression, is used as it stands. It reaches the query as a
    // date and time, unlike the integer above that becomes text.
    hasta.Value = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    query->UpdateParams();
    const TParam& param = query->Query().Params().ParamByName(QStringLiteral("HASTA"));
    EXPECT_EQ(param.DataType(), TFieldType::ftDateTime);
    EXPECT_EQ(param.Value(), hasta.Value);
}

TEST_F(NxFrxDataSetReport, BlankParameterIsClearedAndUnbound) {
    query->Params().Add(QStringLiteral("DESDE"), TFieldType::ftInteger);
    // The 7 is a leftover that UpdateParams has to remove; without it the null check would prove
    // nothing.
    query->Query().Params().ParamByName(QStringLiteral("DESDE")).setValue(7);
    query->UpdateParams();
    const TParam& param = query->Query().Params().ParamByName(QStringLiteral("DESDE"));
    EXPECT_TRUE(param.IsNull());
    // Clearing takes away the value but sets the declared type, so the server can still be told
    // what kind of null it gets.
    EXPECT_EQ(param.DataType(), TFieldType::ftInteger);
    EXPECT_FALSE(query->isParamBound(QStringLiteral("DESDE")));

    // While designed the expression is left alone and the parameter counts as bound.
    query->Params().Find(QStringLiteral("DESDE"))->Expression = QStringLiteral("NoDeclarada");
    query->setDesigning(true);
    query->UpdateParams();
    EXPECT_TRUE(query->isParamBound(QStringLiteral("DESDE")));
    EXPECT_TRUE(query->Query().Params().ParamByName(QStringLiteral("DESDE")).IsNull());
}

TEST_F(NxFrxDataSetReport, ConnectionAssignedAfterCreationReachesTheQueryAtStart) {
    TNxFrxDataSet* late = nullptr;
    {
        // This set becomes the current one and hides the fixture's set until the block ends, so
        // the dataset is created without a connection.
        TNxFrxDBComponents none; // current, without a default connection
        late = new TNxFrxDataSet(&report);
    }
    EXPECT_FALSE(late->DBConnected());
    late->setUserName(QStringLiteral("QryTarde"));
    late->SQL().setText(QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"));
    // Back on the form's components, which do have the session's connection.
    late->beforeStartReport();
    EXPECT_TRUE(late->DBConnected());
    // The start of the report has also opened the query and placed it on its first row, with no
    // separate call to do so.
    ASSERT_FALSE(late->eof());
    EXPECT_TRUE(late->value(0).toString().startsWith(u"Velmira"));
    late->next();
    EXPECT_TRUE(late->eof());
    // Past the last row a value is an invalid variant, not the one read before.
    EXPECT_FALSE(late->value(0).isValid());
}

} // namespace
