#include "data/SClientDataSet.h"
#include "InProcessSession.h"
#include "support/ScopedServices.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {
const QString kWebse =
    QStringLiteral("SELECT * FROM GN_WEBSE WHERE COD_EMPR = :P_COD_EMPR ORDER BY TIP_SERV");

class SClientDataSetTest : public ::testing::Test {
protected:
    SClientDataSet* dataSet(const QString& provider, const QString& text) {
        auto* cds = new SClientDataSet(&owner);
        cds->setObjectName(QStringLiteral("CdsPrueba%1").arg(owner.children().size()));
        cds->setRemoteServer(&server.connection);
        cds->setProviderName(provider);
        cds->SetCommandText(text);
        return cds;
    }
    SClientDataSet* webse(int company = 1) {
        SClientDataSet* cds = dataSet(QStringLiteral("SPrvdrGnWebse"), kWebse);
        cds->Params().ParamByName(QStringLiteral("P_COD_EMPR")).setValue(company);
        cds->Open();
        return cds;
    }
    QString storedUrl(const QString& type) {
        SClientDataSet* check = webse();
        EXPECT_TRUE(check->Locate(QStringLiteral("TIP_SERV"), type));
        return check->FieldByName(QStringLiteral("WES_URLU"))->AsString();
    }

    test::InProcessSession server;
    QObject owner;
};
} // namespace

TEST_F(SClientDataSetTest, CommandTextAndSqlListStayEqual) {
    SClientDataSet* cds =
        dataSet(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT COD_EMPR\nFROM GN_EMPRE"));
    EXPECT_EQ(cds->SQL().Count(), 2);
    EXPECT_EQ(cds->CommandText(), u"SELECT COD_EMPR\r\nFROM GN_EMPRE\r\n");
    EXPECT_EQ(cds->SQL().Text(), cds->CommandText());

    TStringList lines;
    lines.Add(QStringLiteral("SELECT NOM_EMPR"));
    lines.Add(QStringLiteral("FROM GN_EMPRE"));
    cds->SetSQL(lines);
    EXPECT_EQ(cds->CommandText(), u"SELECT NOM_EMPR\r\nFROM GN_EMPRE\r\n");

    cds->SQL().Add(QStringLiteral("WHERE COD_EMPR = 2"));
    EXPECT_EQ(cds->CommandText(), cds->SQL().Text());
    cds->Open();
    EXPECT_EQ(cds->RecordCount(), 1);
}

TEST_F(SClientDataSetTest, SameCommandTextClosesButSameSqlListDoesNot) {
    SClientDataSet* cds = webse();
    ASSERT_TRUE(cds->Active());
    TStringList same;
    same.setText(cds->SQL().Text());
    cds->SetSQL(same);
    EXPECT_TRUE(cds->Active());
    cds->SetCommandText(cds->CommandText());
    EXPECT_FALSE(cds->Active());
}

TEST_F(SClientDataSetTest, LoadedCopiesCommandTextIntoSql) {
    SClientDataSet cds;
    cds.TClientDataSet::SetCommandText(QStringLiteral("SELECT 1"));
    EXPECT_TRUE(cds.SQL().isEmpty());
    cds.Loaded();
    EXPECT_EQ(cds.SQL().Text(), u"SELECT 1\r\n");
}

TEST_F(SClientDataSetTest, StoredSettingsAreDiscarded) {
    SClientDataSet cds;
    cds.setCompany(5);
    cds.setCriteria(QStringLiteral("COD_EMPR = 5"));
    cds.setSortCriteria(QStringLiteral("COD_EMPR"));
    EXPECT_EQ(cds.Company(), 0);
    EXPECT_TRUE(cds.Criteria().isEmpty());
    EXPECT_TRUE(cds.SortCriteria().isEmpty());
    EXPECT_TRUE(cds.AutoApply());
}

TEST_F(SClientDataSetTest, PostAndDeleteReachTheServerAtOnce) {
    SClientDataSet* cds = webse();
    ASSERT_TRUE(cds->Locate(QStringLiteral("TIP_SERV"), QStringLiteral("G")));
    cds->Edit();
    cds->FieldByName(QStringLiteral("WES_URLU"))
        ->setAsString(QStringLiteral("http://127.0.0.1:1/nuevo"));
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(storedUrl(QStringLiteral("G")), u"http://127.0.0.1:1/nuevo");

    const int before = cds->RecordCount();
    ASSERT_TRUE(cds->Locate(QStringLiteral("TIP_SERV"), QStringLiteral("EML")));
    cds->Delete();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(webse()->RecordCount(), before - 1);
}

TEST_F(SClientDataSetTest, WithoutAutoApplyChangesWaitInTheLog) {
    SClientDataSet* cds = webse();
    cds->setAutoApply(false);
    const QString original = storedUrl(QStringLiteral("G"));
    ASSERT_TRUE(cds->Locate(QStringLiteral("TIP_SERV"), QStringLiteral("G")));
    cds->Edit();
    cds->FieldByName(QStringLiteral("WES_URLU"))->setAsString(QStringLiteral("http://pendiente"));
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 1);
    EXPECT_EQ(storedUrl(QStringLiteral("G")), original);
    EXPECT_EQ(cds->ApplyUpdates(-1), 0);
    EXPECT_EQ(storedUrl(QStringLiteral("G")), u"http://pendiente");
}

TEST_F(SClientDataSetTest, RefusedRowGoesThroughTheReconcileDialog) {
    test::ScopedDialogScript dialogs;
    dialogs << DialogAnswer::option(1); // cancel the change
    SClientDataSet* cds = webse();
    cds->Append();
    cds->FieldByName(QStringLiteral("ACT_USUA"))->setAsString(QStringLiteral("TARVIK"));
    cds->FieldByName(QStringLiteral("ACT_HORA"))->setValue(QDateTime::currentDateTime());
    cds->FieldByName(QStringLiteral("ACT_ESTA"))->setAsString(QStringLiteral("A"));
    cds->FieldByName(QStringLiteral("COD_EMPR"))->setAsInteger(1);
    cds->FieldByName(QStringLiteral("TIP_SERV"))->setAsString(QStringLiteral("G"));
    const int rows = cds->RecordCount();
    EXPECT_NO_THROW(cds->Post());
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].kind, DialogKind::Option);
    EXPECT_EQ(cds->ChangeCount(), 0) << "the cancelled insert leaves nothing pending";
    EXPECT_EQ(cds->RecordCount(), rows);
    EXPECT_EQ(webse()->RecordCount(), rows) << "nothing was written";
}

TEST_F(SClientDataSetTest, ApplyFailureCarriesTheComponentName) {
    SClientDataSet* cds = dataSet(QStringLiteral("NoExiste"), QString());
    cds->FieldDefs().Add(QStringLiteral("COD_EMPR"), TFieldType::ftInteger);
    cds->CreateDataSet();
    cds->Append();
    cds->FieldByName(QStringLiteral("COD_EMPR"))->setAsInteger(7);
    try {
        cds->Post();
        FAIL() << "an unknown provider cannot write";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  cds->objectName() + QStringLiteral(": Proveedor desconocido: NoExiste"));
    }
    EXPECT_EQ(cds->ChangeCount(), 1) << "the change stays in the log";
}

TEST_F(SClientDataSetTest, PostWithoutChangesSendsNothing) {
    SClientDataSet* cds = webse();
    cds->Edit();
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 0);
}
