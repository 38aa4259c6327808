/*
 * Drives a master form with permission flags and company selections, then checks what its
 * navigator, menus, data set and session state end up offering. The parameterised suite feeds nine
 * one-letter flags to AplicarPermisos, while the company tests start a session and change the
 * company step by step, each step building on the state left by the one before. Other tests create
 * the form without showing it, to look at nested navigators, run-time menus and the table alias
 * search. Session state and the two component lists are globals, so a form must exist while the
 * lists are used.
 */
#include "MasterFormFixture.h"

#include "controls/CodeLists.h"
#include "controls/QNavegador.h"
#include "data/SDataSource.h"
#include "data/TQDatasetLogList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"

namespace tarvik::test {
namespace {

using Btn = TNavigateBtn;

// A row pairs nine flags with the expected outcome. Buttons not listed in hidden are expected to
// be visible, so leaving one out is also a claim.
struct PermissionCase {
    const char* name;
    const char* flags; // edit insert delete query print, group delete rec/stmt, update rec/stmt
    std::vector<Btn> hidden;
    bool printing;
    bool readOnly;
    bool qbe;
    bool deleteMenu;
    bool updateMenu;
};

class AplicarPermisosTest : public MasterFormTest,
                            public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(AplicarPermisosTest, TurnsFlagsIntoWhatTheFormOffers) {
    const PermissionCase& c = GetParam();
    form = std::make_unique<TestMasterForm>();
    form->DoCreate();
    QStringList f;
    // The loop stops at the terminating null, so a row needs at least nine characters for f[0] to
    // f[8] to exist. A blank becomes a one-character flag that is neither S nor N.
    for (const char* p = c.flags; *p; ++p) {
        f.append(QString(QChar(*p)));
    }
    form->AplicarPermisos(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
    const TNavButtonSet visible = form->QNvgdrFrm->VisibleButtons();
    for (Btn b : {Btn::nbFirst, Btn::nbPrior, Btn::nbNext, Btn::nbLast, Btn::nbInsert,
                  Btn::nbDelete, Btn::nbEdit, Btn::nbPost, Btn::nbCancel}) {
        // The membership test works both ways: a listed button that shows fails, and so does an
        // unlisted one that is missing.
        const bool shouldHide = std::find(c.hidden.begin(), c.hidden.end(), b) != c.hidden.end();
        EXPECT_EQ(visible.contains(b), !shouldHide) << navigateButtonName(b).toStdString();
    }
    // BtnNavigator has to match the set the navigator shows, because the form keeps its own copy
    // of it.
    EXPECT_EQ(form->BtnNavigator, visible);
    EXPECT_EQ(form->spbReporte->isEnabled(), c.printing);
    EXPECT_EQ(form->spAccessExport->isEnabled(), c.printing);
    EXPECT_EQ(form->Imprimir1->Enabled(), c.printing);
    EXPECT_EQ(form->CdsMain->ReadOnly(), c.readOnly);
    EXPECT_EQ(form->DBQbe1->isEnabled(), c.qbe);
    EXPECT_EQ(form->BorradoenGrupo1->Visible(), c.deleteMenu);
    EXPECT_EQ(form->ActualizacionenGrupo1->Visible(), c.updateMenu);
    // These two entries follow a single flag, whereas the group menus above them appear as soon as
    // one flag of their pair is S.
    EXPECT_EQ(form->LogRegistro1->Visible(), f[5] == u"S");
    EXPECT_EQ(form->LogGeneral2->Visible(), f[8] == u"S");
    const SessionState& s = session();
    EXPECT_EQ(s.gStPermQbe, f[3]);
    EXPECT_EQ(s.gStPermInsertar, f[1]);
    // A refused query also withdraws the stored edit right. With "SSSNSNNNN" f[0] is S but f[3] is
    // N, so N is stored, while the insert right stays S.
    EXPECT_EQ(s.gStPermModificar, f[3] == u"N" ? QStringLiteral("N") : f[0]);
}

// The rows isolate one rule each. In the second, the fifth flag is S yet printing is off, because
// the fourth refuses queries. In the third, edit, insert and delete are all N, so Post and Cancel
// disappear and the data turns read-only. In the fourth, "SSSSNSNNS" grants one flag of each group
// pair, which is enough to show both menus.
INSTANTIATE_TEST_SUITE_P(
    Flags, AplicarPermisosTest,
    ::testing::Values(
        PermissionCase{"Everything", "SSSSSSSSS", {}, true, false, true, true, true},
        PermissionCase{"QueryRefusedHidesBrowsingEditAndPrinting",
                       "SSSNSNNNN",
                       {Btn::nbFirst, Btn::nbPrior, Btn::nbNext, Btn::nbLast, Btn::nbEdit},
                       false,
                       false,
                       false,
                       false,
                       false},
        PermissionCase{"NoChangesMakeTheDataReadOnly",
                       "NNNSSNNNN",
                       {Btn::nbInsert, Btn::nbDelete, Btn::nbEdit, Btn::nbPost, Btn::nbCancel},
                       true,
                       true,
                       true,
                       false,
                       false},
        PermissionCase{
            "GroupMenusByTheirOwnFlags", "SSSSNSNNS", {}, false, false, true, true, true},
        PermissionCase{
            "EmptyFlagsHideTheGroupMenus", "SSSSS    ", {}, true, false, true, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MasterFormTest, RecordPanelNavigatorsGetTheFlagsAndTheAuditTrail) {
    form = std::make_unique<TestMasterForm>();
    form->DoCreate();
    auto* detail = new SClientDataSet(form.get());
    detail->setSMainTable(QStringLiteral("GN_EMPRE"));
    auto* source = new SDataSource(form.get());
    source->setDataSet(detail);
    // The navigator sits inside an extra widget, so the search must descend below the panel's
    // direct children to find it.
    auto* inner = new QWidget(form->ScBFrm->client());
    auto* navigator = new TQNavegador(inner);
    navigator->setDataSource(source);
    // With the first three flags refused and the last granted, browsing buttons stay but Post
    // goes, and both the source and its data set stop accepting edits.
    form->AplicarPermisosNavegadores(form->ScBFrm, QStringLiteral("N"), QStringLiteral("N"),
                                     QStringLiteral("N"), QStringLiteral("S"));
    EXPECT_FALSE(navigator->VisibleButtons().contains(TNavigateBtn::nbPost));
    EXPECT_TRUE(navigator->VisibleButtons().contains(TNavigateBtn::nbFirst));
    EXPECT_FALSE(source->AutoEdit());
    EXPECT_TRUE(detail->ReadOnly());
    // The same call also registers the data set behind the navigator in the shared log list.
    EXPECT_TRUE(gLsDatasetLog->Contains(detail));
}

class CompanyChangeTest : public MasterFormTest {};

TEST_F(CompanyChangeTest, AllCompaniesHidesInsertUntilARealCompanyIsChosen) {
    TestMasterForm& f = start();
    const auto insertVisible = [&] {
        return f.QNvgdrFrm->VisibleButtons().contains(TNavigateBtn::nbInsert);
    };
    // The code and its text go into separate lists, so both are appended to keep the positions
    // aligned.
    f.cmbEmpresa->Codigos().Add(QStringLiteral("0"));
    f.cmbEmpresa->Items().Add(QStringLiteral("Todas"));
    // Red is a marker: it shows whether a selection repaints the panel or leaves it alone.
    f.Panel4->setColor(clRed);

    selectCompany(QStringLiteral("0"));
    EXPECT_FALSE(insertVisible());
    // Tag 1 remembers that the company change hid Insert, which is what allows a later selection
    // to bring it back.
    EXPECT_EQ(f.QNvgdrFrm->Tag(), 1);
    EXPECT_EQ(Application::instance().Tag(), 0);
    // Code 0 does not replace the session's company, which keeps the last real one, and the SQL
    // below carries no company filter.
    EXPECT_EQ(session().gStEmpresa, QStringLiteral("1"));
    EXPECT_EQ(f.Panel4->Color(), clRed);
    EXPECT_EQ(session().gStSqlBase.toStdString(), "SELECT * FROM GN_WEBSE WHERE 1=0\r\n");
    EXPECT_EQ(shape.lastArguments(QStringLiteral("AsignaEmpresa")),
              (QVariantList{QVariantList{0}}));

    // Choosing 0 again finds Insert already hidden. The mark must survive this, or the next real
    // company could not restore the button.
    selectCompany(QStringLiteral("0"));
    EXPECT_FALSE(insertVisible());
    EXPECT_EQ(f.QNvgdrFrm->Tag(), 1);

    selectCompany(QStringLiteral("2"));
    EXPECT_TRUE(insertVisible());
    EXPECT_EQ(f.QNvgdrFrm->Tag(), 0);
    EXPECT_EQ(Application::instance().Tag(), 2);
    EXPECT_EQ(session().gStEmpresa, QStringLiteral("2"));
    EXPECT_EQ(f.Panel4->Color(), clInfoBk);
    EXPECT_EQ(f.pnlEmpresa->Caption(), QStringLiteral("Norvexa Ingeniería Ltda."));
    EXPECT_EQ(session().gStSqlBase.toStdString(),
              "SELECT * FROM GN_WEBSE WHERE COD_EMPR = 2 AND 1=0\r\n");
    EXPECT_EQ(shape.lastArguments(QStringLiteral("AsignaEmpresa")),
              (QVariantList{QVariantList{2}}));

    // Returning to the company the session began with restores the neutral colours.
    selectCompany(QStringLiteral("1"));
    EXPECT_EQ(f.PD->Color(), clBtnFace);
    EXPECT_EQ(f.pnlEmpresa->Color(), clBtnFace);
}

TEST_F(CompanyChangeTest, InsertHiddenByPermissionStaysHidden) {
    // The second flag after the type letter C is N, so Insert is refused from the start, in the
    // entry string as well as in the permission table.
    signIn(QStringLiteral("TARVIK"), QStringLiteral("1CSNSSSSSSS"));
    sql(QStringLiteral("UPDATE AS_PERMI SET PER_INSE = 'N' WHERE COD_USUA = 'TARVIK'"));
    TestMasterForm& f = start();
    f.cmbEmpresa->Codigos().Add(QStringLiteral("0"));
    f.cmbEmpresa->Items().Add(QStringLiteral("Todas"));
    selectCompany(QStringLiteral("0"));
    // The button was already hidden by permission, so the tag stays 0 and choosing company 2 has
    // nothing to restore.
    EXPECT_EQ(f.QNvgdrFrm->Tag(), 0);
    selectCompany(QStringLiteral("2"));
    EXPECT_FALSE(f.QNvgdrFrm->VisibleButtons().contains(TNavigateBtn::nbInsert));
}

TEST_F(CompanyChangeTest, SystemVariableMenuFollowsTheProgramsCodes) {
    TestMasterForm& f = start();
    auto* zentflags = gLsComponentes->ItemByName<TMenuItem>(QStringLiteral("MnuIGnZentf"));
    ASSERT_NE(zentflags, nullptr);
    EXPECT_FALSE(zentflags->Enabled());
    // The program code is stored padded and in lower case to show that matching ignores both; the
    // variable code comes back in upper case.
    sql(QStringLiteral("INSERT INTO GN_DZENT (ACT_USUA, ACT_HORA, ACT_ESTA, COD_PROG, COD_VARI) "
                       "VALUES ('X', '2024-01-01 00:00:00', 'A', ' qgnrexan ', 'var1')"));
    // The row was added after start-up, so it takes a company change to read the codes again and
    // enable the menu.
    selectCompany(QStringLiteral("3"));
    EXPECT_TRUE(zentflags->Enabled());
    EXPECT_EQ(session().gSlCodVari, QStringList{QStringLiteral("VAR1")});
    EXPECT_TRUE(f.CdsTemporal->CommandText().isEmpty());
}

TEST_F(MasterFormTest, RunTimeMenusStandBeforeTheHelpMenu) {
    form = std::make_unique<TestMasterForm>();
    form->DoCreate();
    auto* parametros = gLsComponentes->ItemByName<TMenuItem>(QStringLiteral("mnuparametros"));
    ASSERT_NE(parametros, nullptr);
    EXPECT_EQ(parametros->Caption(), QStringLiteral("&Parámetros"));
    // The index plus one must equal the help menu's index, so the new menu stands directly in
    // front of it.
    EXPECT_EQ(parametros->MenuIndex() + 1, form->mnuAyuda->MenuIndex());
    ASSERT_EQ(parametros->Count(), 2);
    EXPECT_EQ(parametros->Items(0)->objectName(), QStringLiteral("MnuIGnZentf"));
    EXPECT_EQ(parametros->Items(1)->Caption(), QStringLiteral("Librerías Vinculadas"));
    EXPECT_NE(gLsComponentes->ItemByName(QStringLiteral(" qlngdefitarvik ")), nullptr);
    // Destroying the form also empties both global list pointers, so code that runs later must not
    // rely on them.
    form.reset();
    EXPECT_FALSE(gLsComponentes);
    EXPECT_FALSE(gLsDatasetLog);
}

TEST_F(MasterFormTest, BuscarAliasTablaReadsTheFromList) {
    form = std::make_unique<TestMasterForm>();
    const auto alias = [&](const char* text) {
        form->CdsMain->SetCommandText(QString::fromUtf8(text));
        return form->BuscarAliasTabla();
    };
    EXPECT_EQ(alias("select w.* from gn_webse w where w.cod_empr = 1"), QStringLiteral("W"));
    // The alias belongs to GN_WEBSE, not to the first table of the list: E would be the wrong
    // answer here. Without an alias or a FROM clause the result is empty.
    EXPECT_EQ(alias("SELECT * FROM GN_EMPRE E, GN_WEBSE  WB WHERE 1=1"), QStringLiteral("WB"));
    EXPECT_EQ(alias("SELECT * FROM GN_WEBSE"), QString());
    EXPECT_EQ(alias("SELECT 1"), QString());
}

} // namespace
} // namespace tarvik::test
