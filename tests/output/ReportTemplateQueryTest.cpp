/*
 * Checks a query that is stored inside a report template: that it survives saving and loading,
 * runs on the default connection and is known to the designer and the script. The tests build a
 * report with addQuery, save it to bytes, sometimes edit those bytes, and load them into a report.
 * Loading only rebuilds the objects; the statement reaches the server when prepareReport runs. A
 * statement that writes is therefore refused at that later point, while an unknown class already
 * stops the load.
 */
#include "data/InProcessSession.h"
#include "data/SClientDataSet.h"
#include "output/NxFrxDBComponents.h"
#include "platform/core/Exception.h"
#include "platform/report/Report.h"
#include "platform/report/ReportObjectClasses.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

using namespace report;

// A report whose template carries a query of its own over the companies.
class TemplateQuery : public ::testing::Test {
protected:
    // The default has to be in place before a dataset is created, whether by addQuery or by
    // loading a template.
    TemplateQuery() { components.setDefaultDatabase(&server.connection); }

    TNxFrxDataSet* addQuery(Report& report, const QString& sql) {
        // The report is the parent and deletes the query, so the returned pointer is good only as
        // long as the report lives.
        auto* query = new TNxFrxDataSet(&report);
        query->setObjectName(QStringLiteral("NxFrxDataSet1"));
        query->setUserName(QStringLiteral("QryEmpresas"));
        query->SQL().setText(sql);
        ReportPage* page = report.addPage(QStringLiteral("Page1"));
        Band* band = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
        // The band is tied to the query by user name and not by pointer, which lets a loaded copy
        // of the report find its own query again.
        band->setDataSetName(QStringLiteral("QryEmpresas"));
        band->setHeight(20);
        auto memo = std::make_unique<MemoView>();
        memo->setGeometry(QRectF(0, 0, 500, 20));
        memo->setText(QStringLiteral("[QryEmpresas.\"COD_EMPR\"]"));
        band->add(std::move(memo));
        return query;
    }

    QStringList run(Report& report) {
        report.prepareReport();
        QStringList lines;
        // Expects a first page made up of texts only; std::get throws on another kind of item.
        for (const PreparedItem& item : report.preparedReport().pages.at(0).items) {
            lines += std::get<PreparedText>(item).lines;
        }
        return lines;
    }

    InProcessSession server{0};
    TNxFrxDBComponents components;
};

TEST_F(TemplateQuery, TravelsWithTheTemplateAndRunsOnTheDefaultConnection) {
    Report designed;
    TNxFrxDataSet* query = addQuery(
        designed, QStringLiteral("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE\nWHERE COD_EMPR >= "
                                 ":DESDE ORDER BY COD_EMPR"));
    TfrxParamItem& desde = query->Params().Add(QStringLiteral("DESDE"), TFieldType::ftInteger);
    // The template stores the expression as text. Evaluated at run time it gives 2, which is why
    // the run below returns companies 2 and 3.
    desde.Expression = QStringLiteral("1 + 1");
    query->FieldAliases().setText(QStringLiteral("COD_EMPR=COD_EMPR\nNOM_EMPR=Empresa"));
    const QByteArray saved = designed.saveToByteArray();

    Report loaded;
    loaded.loadFromByteArray(saved);
    // The lookup ignores case, and the cast shows that the dataset came back as its own class.
    auto* copy = qobject_cast<TNxFrxDataSet*>(loaded.findDataSet(QStringLiteral("qryempresas")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), &loaded);
    EXPECT_EQ(copy->objectName(), u"NxFrxDataSet1");
    EXPECT_EQ(copy->SQL().Text(), query->SQL().Text());
    EXPECT_EQ(copy->Query().CommandText(), query->SQL().Text());
    EXPECT_EQ(copy->Query().ProviderName(), u"DtsPTemporal");
    EXPECT_FALSE(copy->Query().Active()); // loading ran nothing
    ASSERT_EQ(copy->Params().Count(), 1);
    EXPECT_EQ(copy->Params().Items(0).Expression, u"1 + 1");
    EXPECT_EQ(copy->Params().Items(0).DataType, TFieldType::ftInteger);
    EXPECT_EQ(copy->FieldAliases().lines().size(), 2);
    EXPECT_EQ(copy->DataBase(), &server.connection);
    EXPECT_EQ(run(loaded), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));

    // Loading again replaces the query instead of adding a second one.
    loaded.loadFromByteArray(saved);
    int queries = 0;
    for (ReportDataSet* dataSet : loaded.dataSets()) {
        // The comparison adds 1 for a dataset of this class and 0 for others.
        queries += qobject_cast<TNxFrxDataSet*>(dataSet) != nullptr;
    }
    EXPECT_EQ(queries, 1);
}

TEST_F(TemplateQuery, StoredStatementThatWritesIsRefusedByTheServer) {
    // Counts through a separate report of its own, one printed line per company, so the tested
    // report does not affect the figure.
    const auto companies = [this] {
        Report counting;
        addQuery(counting, QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE"));
        return run(counting).size();
    };
    const qsizetype before = companies();
    // With no companies to begin with, a deletion would leave the count unchanged and go
    // unnoticed.
    ASSERT_GT(before, 0);

    // A template is data: one edited by hand to hold a statement that writes.
    Report designed;
    addQuery(designed, QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE"));
    QByteArray saved = designed.saveToByteArray();
    saved.replace("SELECT COD_EMPR FROM GN_EMPRE", "DELETE FROM GN_EMPRE");
    // Makes sure the replacement took place; otherwise the plain SELECT would run and the test
    // would say nothing about writing.
    ASSERT_TRUE(saved.contains("DELETE FROM GN_EMPRE"));
    Report loaded;
    loaded.loadFromByteArray(saved);
    // Loading accepts the edited statement, since it runs nothing; the error comes from the run.
    EXPECT_THROW(loaded.prepareReport(), Exception);
    EXPECT_EQ(companies(), before) << "the server ran nothing that writes";
}

TEST_F(TemplateQuery, IsRegisteredForTheDesignerAndTheScript) {
    const ReportObjectClass* registered = findReportObjectClass(QStringLiteral("tnxfrxdataset"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->scriptAncestor, u"TfrxCustomQuery");
    EXPECT_EQ(registered->description, u"Norvexa FrxDataset");
    EXPECT_FALSE(registered->bitmap().isNull());
    TNxFrxDataSet query;
    bool found = false;
    // The value is the name of the connection the dataset took from the fixture's components. The
    // flag tells a property that exists from one that is unknown.
    EXPECT_EQ(
        propertyText(QStringLiteral("TNxFrxDataSet"), QStringLiteral("DataBase"), query, &found),
        u"DCOMCnction");
    EXPECT_TRUE(found);
}

TEST_F(TemplateQuery, UnknownObjectClassIsRefusedAndTheReportStays) {
    Report report;
    addQuery(report, QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE"));
    const QByteArray before = report.saveToByteArray();
    QByteArray hostile = before;
    // Only the class attribute changes, so the rest of the template remains as it was saved.
    hostile.replace("class=\"TNxFrxDataSet\"", "class=\"TProcesoExterno\"");
    try {
        report.loadFromByteArray(hostile);
        FAIL() << "loaded";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(u"La plantilla del reporte no es válida: clase de "
                                           u"objeto desconocida: \"TProcesoExterno\""))
            << e.message().toStdString();
    }
    // Comparing bytes shows that the failed load left no partial change behind. It relies on an
    // unchanged report being saved the same way twice.
    EXPECT_EQ(report.saveToByteArray(), before);
}

} // namespace
} // namespace tarvik::test
