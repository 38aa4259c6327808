/*
 * Exercises SClientDataSet against an in-process server on a demo database: how its SQL list and
 * command text follow each other, and when a posted change travels to the server. A test gets an
 * open dataset from log(), changes it, and then compares two views: ChangeCount() for what is
 * still pending on the client, and a second, freshly opened dataset for what the server holds.
 * Refused and failed writes are checked from both sides in the same way.
 */
#include "data/SClientDataSet.h"
#include "InProcessSession.h"
#include "support/ScopedServices.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {
// The log is a table clients write; its rows of one company, in key order.
const QString kLog =
    QStringLiteral("SELECT * FROM GN_REXAN WHERE COD_EMPR = :P_COD_EMPR ORDER BY RMT_LOGE");

// The datasets a test creates belong to owner and share the one logged-in connection in server.
class SClientDataSetTest : public ::testing::Test {
protected:
    // The dataset is already a child of owner when its name is made, so the first one is called
    // CdsPrueba1. The name matters because error messages start with it.
    SClientDataSet* dataSet(const QString& provider, const QString& text) {
        auto* cds = new SClientDataSet(&owner);
        cds->setObjectName(QStringLiteral("CdsPrueba%1").arg(owner.children().size()));
        cds->setRemoteServer(&server.connection);
        cds->setProviderName(provider);
        cds->SetCommandText(text);
        return cds;
    }
    // Each call opens a new dataset, so its rows come from the server and not from an earlier
    // dataset's memory. The parameter must have its value before Open sends the query.
    SClientDataSet* log(int company = 1) {
        SClientDataSet* cds = dataSet(QStringLiteral("SPrvdrGnRexan"), kLog);
        cds->Params().ParamByName(QStringLiteral("P_COD_EMPR")).setValue(company);
        cds->Open();
        return cds;
    }
    // Reads the file name through a dataset of its own, which cannot see changes still pending in
    // the dataset under test.
    QString storedFile(int rmt) {
        SClientDataSet* check = log();
        EXPECT_TRUE(check->Locate(QStringLiteral("RMT_LOGE"), rmt));
        return check->FieldByName(QStringLiteral("NOM_FILE"))->AsString();
    }

    // Members are destroyed in reverse order, so owner deletes the datasets while the connection
    // they point to still exists.
    test::InProcessSession server;
    QObject owner;
};
} // namespace

TEST_F(SClientDataSetTest, CommandTextAndSqlListStayEqual) {
    SClientDataSet* cds =
        dataSet(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT COD_EMPR\nFROM GN_EMPRE"));
    EXPECT_EQ(cds->SQL().Count(), 2);
    // A single line feed is enough to split the text, but it reads back with CR LF after each
    // line, the last one included.
    EXPECT_EQ(cds->CommandText(), u"SELECT COD_EMPR\r\nFROM GN_EMPRE\r\n");
    EXPECT_EQ(cds->SQL().Text(), cds->CommandText());

    TStringList lines;
    lines.Add(QStringLiteral("SELECT NOM_EMPR"));
    lines.Add(QStringLiteral("FROM GN_EMPRE"));
    cds->SetSQL(lines);
    EXPECT_EQ(cds->CommandText(), u"SELECT NOM_EMPR\r\nFROM GN_EMPRE\r\n");

    // A line added straight to the list, without SetSQL, must reach the command text too; the
    // single company returned shows that the new condition was sent.
    cds->SQL().Add(QStringLiteral("WHERE COD_EMPR = 2"));
    EXPECT_EQ(cds->CommandText(), cds->SQL().Text());
    cds->Open();
    EXPECT_EQ(cds->RecordCount(), 1);
}

// Assigning an equal SQL list leaves the dataset open, while assigning the command text closes it
// even when the text is the same.
TEST_F(SClientDataSetTest, SameCommandTextClosesButSameSqlListDoesNot) {
    SClientDataSet* cds = log();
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
    // The qualified call sets the text in the base class only, which leaves the SQL list empty
    // until Loaded() copies it.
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
    SClientDataSet* cds = log();
    ASSERT_GE(cds->RecordCount(), 2);
    cds->First();
    const int first = cds->FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger();
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOM_FILE"))->setAsString(QStringLiteral("nuevo.pdf"));
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(storedFile(first), u"nuevo.pdf");

    const int before = cds->RecordCount();
    cds->Last();
    cds->Delete();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(log()->RecordCount(), before - 1);
}

TEST_F(SClientDataSetTest, WithoutAutoApplyChangesWaitInTheLog) {
    SClientDataSet* cds = log();
    cds->setAutoApply(false);
    cds->First();
    const int first = cds->FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger();
    // The stored value is read before the edit, to compare with after the post.
    const QString original = storedFile(first);
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOM_FILE"))->setAsString(QStringLiteral("pendiente.pdf"));
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 1);
    EXPECT_EQ(storedFile(first), original);
    EXPECT_EQ(cds->ApplyUpdates(-1), 0);
    EXPECT_EQ(storedFile(first), u"pendiente.pdf");
}

TEST_F(SClientDataSetTest, RefusedRowGoesThroughTheReconcileDialog) {
    test::ScopedDialogScript dialogs;
    // The answer has to be queued before Post, because the dialog opens inside that call.
    dialogs << DialogAnswer::option(1); // cancel the change
    SClientDataSet* cds = log();
    cds->First();
    const int taken = cds->FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger();
    cds->Append();
    cds->FieldByName(QStringLiteral("ACT_USUA"))->setAsString(QStringLiteral("TARVIK"));
    cds->FieldByName(QStringLiteral("ACT_HORA"))->setValue(QDateTime::currentDateTime());
    cds->FieldByName(QStringLiteral("ACT_ESTA"))->setAsString(QStringLiteral("A"));
    cds->FieldByName(QStringLiteral("COD_EMPR"))->setAsInteger(1);
    cds->FieldByName(QStringLiteral("RMT_LOGE"))->setAsInteger(taken); // the key is taken
    cds->FieldByName(QStringLiteral("COD_RETO"))->setAsInteger(0);
    cds->FieldByName(QStringLiteral("MEN_RETO"))->setAsString(QStringLiteral("repetido"));
    // Counted before Post, so the refused row is not in the number that both later counts must
    // match.
    const int rows = cds->RecordCount();
    EXPECT_NO_THROW(cds->Post());
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].kind, DialogKind::Option);
    EXPECT_EQ(cds->ChangeCount(), 0) << "the cancelled insert leaves nothing pending";
    EXPECT_EQ(cds->RecordCount(), rows);
    EXPECT_EQ(log()->RecordCount(), rows) << "nothing was written";
}

TEST_F(SClientDataSetTest, ApplyFailureCarriesTheComponentName) {
    SClientDataSet* cds = dataSet(QStringLiteral("NoExiste"), QString());
    cds->FieldDefs().Add(QStringLiteral("COD_EMPR"), TFieldType::ftInteger);
    // The dataset is created locally, so the unknown provider is first asked for in Post.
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
    SClientDataSet* cds = log();
    cds->Edit();
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 0);
}
