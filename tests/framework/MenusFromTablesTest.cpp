/*
 * Checks how a master form fills the branches of its Correo1 menu from saved reports, graphs, Word
 * merges and rules, on SQLite and on PostgreSQL. SetUp seeds a database with known rows, registers
 * a server over it and shows the form; the first query click then builds the menus. Two tests go
 * on to save a new object through its modal form and run it from the entry this adds. In those,
 * the dialog answers and the modal runner must be in place before the click that opens the form. A
 * last group checks how a caption is turned back into its number.
 */
#include "MasterFormFixture.h"

#include "../appserver/TestDatabase.h"
#include "appserver/core/DemoData.h"
#include "controls/CodeLists.h"
#include "framework/dialogs/ModalForm.h"
#include "output/FrmCrearWord.h"
#include "output/FrmUDRepor.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SpeedButton.h"
#include "support/FormInput.h"
#include "support/ScopedDesktop.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik::test {
namespace {

using appserver::testing::TestDatabase;
using appserver::testing::TestEngine;
using report::PreparedItem;
using report::PreparedText;
using report::ReportPreview;

// Lists direct children only, without descending into submenus. Separators count too and show up
// as "-".
QStringList captions(const TMenuItem* menu) {
    QStringList list;
    for (int i = 0; i < menu->Count(); ++i) {
        list.append(menu->Items(i)->Caption());
    }
    return list;
}

// A master form whose server runs on one engine, with saved user objects of the
// program (in two spellings of its code) and of another program.
class MenusFromTables : public ::testing::TestWithParam<TestEngine> {
protected:
    // Differs from the id in MasterFormTest, so the two fixtures never register under the same
    // class.
    static inline const QString kClassId = QStringLiteral("{2C4F7D10-6B1E-4E1A-9A4C-7E2B61D0C3F5}");
    static inline const QString kProgId = QStringLiteral("QGnRexanBD.PruebaMenus");

    void SetUp() override {
        // An empty reason means the engine can be used. Otherwise a required engine fails the test
        // and an optional one skips it; both leave SetUp at once, and the test body does not run.
        const QString reason = appserver::testing::unavailableReason(GetParam());
        if (!reason.isEmpty()) {
            if (appserver::testing::isRequired(GetParam())) {
                FAIL() << "required database engine not available: " << reason.toStdString();
            }
            GTEST_SKIP() << reason.toStdString();
        }
        session().clear();
        Application::instance().resetTerminated();
        Application::instance().setTag(0);
        database = std::make_unique<TestDatabase>(GetParam());
        // The order matters: tables first, then demo rows, then the test's own rows in place of
        // some of them.
        appserver::initDatabase(database->settings());
        appserver::DemoOptions options;
        options.rexanRows = 2;
        // Must be the password the session signs in with below, or the login would not match the
        // demo users.
        options.password = InProcessSession::kPassword;
        appserver::fillDemoData(database->settings(), options);
        QSqlDatabase db = database->direct();
        QSqlQuery q(db);
        // The four tables are emptied first so that the menus hold exactly the rows inserted here.
        // The numbers are picked to be traceable: the highest report is 12 and the only merge is
        // 1, so newly saved ones show up as 13 and 2.
        for (const char* statement : {
                 "DELETE FROM GN_DREPO",
                 "DELETE FROM GN_DGRAF",
                 "DELETE FROM GN_CWORD",
                 "DELETE FROM GN_REGLA",
                 "INSERT INTO GN_DREPO (ACT_USUA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP) VALUES "
                 "('T', 'A', 'QGnRexan', 12, 'Ventas')",
                 "INSERT INTO GN_DREPO (ACT_USUA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP) VALUES "
                 "('T', 'A', 'qgnrexan', 3, 'Minúsculas')",
                 "INSERT INTO GN_DREPO (ACT_USUA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP) VALUES "
                 "('T', 'A', 'OTRO', 1, 'Ajeno')",
                 "INSERT INTO GN_DGRAF (ACT_USUA, ACT_ESTA, FOR_DGRA, RMT_DGRA, NOM_DGRA) VALUES "
                 "('T', 'A', 'QGnRexan', 2, 'Torta')",
                 "INSERT INTO GN_DGRAF (ACT_USUA, ACT_ESTA, FOR_DGRA, RMT_DGRA, NOM_DGRA) VALUES "
                 "('T', 'A', 'qgnrexan', 5, 'Otra grafia')",
                 "INSERT INTO GN_CWORD (ACT_USUA, ACT_ESTA, FOR_CWOR, RMT_CWOR, NOM_CWOR) VALUES "
                 "('T', 'A', 'QGnRexan', 1, 'Cartas')",
                 "INSERT INTO GN_REGLA (ACT_USUA, ACT_ESTA, FOR_REGL, RMT_REGL, NOM_REGL) VALUES "
                 "('T', 'A', 'QGnRexan', 7, 'Regla')",
             }) {
            // The statements are UTF-8 text and one holds an accented letter, so they are
            // converted explicitly.
            ASSERT_TRUE(q.exec(QString::fromUtf8(statement)))
                << statement << ": " << q.lastError().text().toStdString();
        }
        registerServerClass(kProgId, kClassId);
        // Taken by value because the factory is called later, when the form connects.
        const appserver::DatabaseSettings copy = database->settings();
        ServerActivation::registerInProcess(kClassId,
                                            [copy] { return appserver::createAppServer(copy); });
        SessionState& s = session();
        s.gStParamProtocolo = QStringLiteral("LOCAL");
        s.gStServerGUIDNet = kClassId;
        s.gStServerNameNet = kProgId;
        s.gStParamUsuario = QStringLiteral("TARVIK");
        s.gStParamPassWord = InProcessSession::kPassword;
        s.gStParamPermisos = QStringLiteral("1CSSSSSSSSS");
        s.gStPrograma = QStringLiteral("QGnRexan");
        s.gStParamFecha = QStringLiteral("25/12/2024");
        form = std::make_unique<TestMasterForm>();
        form->DoCreate();
        form->DoShow();
        // Without a started session the menu checks would fail for an unrelated reason, so the
        // test stops here.
        ASSERT_TRUE(form->sessionStarted());
    }

    void TearDown() override {
        // Released while its server class is still registered and its database still exists. After
        // a skipped SetUp there is no form and this does nothing.
        form.reset();
        ServerActivation::unregisterInProcess(kClassId);
        session().clear();
    }

    // Calls the click handler directly, with the control as its own sender, so no query window or
    // mouse event is involved on the test's side.
    void firstQbeClick() { form->DBQbe1->OnClick(form->DBQbe1); }

    TempProductFolder folder;
    ScopedDialogScript dialogs;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<TestMasterForm> form;
};

// Branches 2 to 5 of Correo1 hold reports, graphs, Word merges and rules, in that order. Before
// the click the first three have just their fixed entries.
TEST_P(MenusFromTables, BuiltFromTheProgramsRowsOnTheFirstQbeClick) {
    const QStringList fixed{"&Insertar", "&Eliminar", "E&ditar"};
    for (int position : {2, 3, 4}) {
        EXPECT_EQ(captions(form->Correo1->Items(position)), fixed) << position;
    }
    // The rules branch starts out empty; even its fixed entries appear only with the build.
    EXPECT_EQ(form->Correo1->Items(5)->Count(), 0);

    firstQbeClick();
    const QStringList reports = captions(form->Correo1->Items(2));
    // Three fixed entries, a separator and two reports make six. The row of program OTRO is left
    // out, while the one saved under qgnrexan is included.
    ASSERT_EQ(reports.size(), 6) << reports.join(u'|').toStdString();
    // The fixed part is compared in order, the two report entries as a set, because their order is
    // not part of what is tested.
    EXPECT_EQ(reports.mid(0, 4), fixed + QStringList{"-"});
    // The report program column is compared without regard to letter case.
    EXPECT_EQ(QSet<QString>(reports.begin() + 4, reports.end()),
              (QSet<QString>{QStringLiteral("&12 Ventas"), QStringLiteral("&3 Minúsculas")}));
    // Graphs, merges and rules must match the program's code exactly.
    EXPECT_EQ(captions(form->Correo1->Items(3)), (fixed + QStringList{"-", "&2 Torta"}));
    EXPECT_EQ(captions(form->Correo1->Items(4)), (fixed + QStringList{"-", "&1 Cartas"}));
    EXPECT_EQ(captions(form->Correo1->Items(5)), (fixed + QStringList{"-", "&7 Regla"}));
    EXPECT_EQ(form->Correo1->Items(5)->Caption(), u"-");
    // The build must also leave the form's flag cleared and the normal cursor showing.
    EXPECT_FALSE(form->Bandera);
    EXPECT_EQ(Application::instance().cursor(), Cursor::Default);

    // Later clicks do not build again.
    database->direct().exec(QStringLiteral("DELETE FROM GN_CWORD"));
    // The only merge row is gone from the table, yet the branch keeps its five entries: three
    // fixed, the separator and Cartas. That shows the click did not read the table again.
    firstQbeClick();
    EXPECT_EQ(form->Correo1->Items(4)->Count(), 5);
    // Loading the branch explicitly does read the table. With no rows left, the separator
    // disappears as well as the entry.
    form->CargarMenuWord();
    EXPECT_EQ(captions(form->Correo1->Items(4)), fixed);
}

TEST_P(MenusFromTables, UserReportSavedThroughItsFormRunsAgainOnEachEngine) {
    form->CdsMain->SetCommandText(
        QStringLiteral("SELECT * FROM GN_WEBSE WHERE COD_EMPR = 1 ORDER BY TIP_SERV"));
    form->CdsMain->Open();
    firstQbeClick();
    // Queued ahead of time, because the whole modal run happens inside the later click on
    // SpdBttnReportes and leaves no moment to answer in between.
    dialogs << DialogAnswer::press(DialogButton::Yes);
    // Takes the place of the modal loop: the form about to be shown is handed to this function,
    // which drives it to the end. The cast to a reference throws if some other form turns up.
    ModalRunnerOverride runner([](TForm& shown) {
        shown.show();
        auto& reports = dynamic_cast<TFrmUDRepor&>(shown);
        mouseClick(reports.SpeedButton1); // nothing selected: nothing moves
        EXPECT_EQ(reports.QLCSele->count(), 0);
        // Item views take mouse input on their viewport, so the click goes there, at the centre of
        // the item. The item is found through its code and not through a fixed row.
        mouseClick(reports.QLCDisp->viewport(),
                   reports.QLCDisp
                       ->visualItemRect(reports.QLCDisp->item(
                           reports.QLCDisp->Codigos().IndexOf(QStringLiteral("TIP_SERV"))))
                       .center());
        mouseClick(reports.SpeedButton1);
        mouseClick(reports.BitBtn5);
        mouseClick(reports.BitBtnGuardar);
        // Checked before the form is closed: the save must already have been noted as done.
        EXPECT_TRUE(reports.CreoReporte());
        mouseClick(reports.BitBtn2);
    });
    mouseClick(form->SpdBttnReportes);
    EXPECT_EQ(dialogs->unexpectedCount(), 0);
    const QStringList reports = captions(form->Correo1->Items(2));
    // One more than the six entries of the first build, and without another query click: saving
    // refreshes the branch. The new number, 13, is one above the highest seeded report.
    ASSERT_EQ(reports.size(), 7) << reports.join(u'|').toStdString();
    EXPECT_TRUE(reports.contains(u"&13 Reporte Dinámico 4"_qs)) << reports.join(u'|').toStdString();
    // Looks past the menu into the table: exactly one row has the new number, and its template was
    // really stored.
    EXPECT_EQ(database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_DREPO WHERE RMT_DREP = 13 "
                                          "AND REP_PLAN IS NOT NULL"))
                  .toInt(),
              1);

    // The stored template runs again from its entry on this engine.
    for (int i = 0; i < form->Correo1->Items(2)->Count(); ++i) {
        // Found by caption, as the position among the reports is not taken for granted.
        if (form->Correo1->Items(2)->Items(i)->Caption() == u"&13 Reporte Dinámico 4") {
            form->Correo1->Items(2)->Items(i)->Click();
        }
    }
    ReportPreview* preview = form->findChild<ReportPreview*>();
    // Stops the test here if the entry opened no preview, since the pointer is used right below.
    ASSERT_NE(preview, nullptr);
    QStringList texts;
    for (const PreparedItem& item : preview->report().pages.at(0).items) {
        // A page mixes several kinds of item; those that are not text are passed over.
        if (const auto* text = std::get_if<PreparedText>(&item)) {
            // Fixed-length columns come padded from PostgreSQL.
            for (const QString& line : text->lines) {
                texts += line.trimmed();
            }
        }
    }
    // The chosen column: its label and the service type of every row.
    EXPECT_TRUE(texts.contains(u"TIP_SERV"_qs)) << texts.join(u'|').toStdString();
    // G and EML are values from the rows, so finding them proves that the stored template was
    // filled with data and not just printed with its label.
    EXPECT_TRUE(texts.contains(u"G"_qs)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"EML"_qs)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"Usuario: TARVIK"_qs)) << texts.join(u'|').toStdString();
    preview->close();
}

TEST_P(MenusFromTables, WordMergeCreatedThroughItsFormRunsAgainOnEachEngine) {
    // Redirects the desktop folder for the test, so the merge files can be read back from a known
    // place.
    ScopedDesktop desktop;
    ASSERT_TRUE(desktop.install());
    const QString folder = desktop.filePath(QStringLiteral("Escritorio/Tarvik Combinacion Word/"));
    // Collects the requests to open documents, which are counted and compared at the end.
    ScopedShell shell;
    form->CdsMain->SetCommandText(
        QStringLiteral("SELECT * FROM GN_WEBSE WHERE COD_EMPR = 1 ORDER BY TIP_SERV"));
    form->CdsMain->Open();
    firstQbeClick();
    dialogs << DialogAnswer::press(DialogButton::Yes);
    ModalRunnerOverride runner([](TForm& shown) {
        shown.show();
        auto& merge = dynamic_cast<TFrmCrearWord&>(shown);
        // The proposed name carries the next number: merge 1 is seeded, so this one is 2.
        EXPECT_EQ(merge.EdtNomRepo->text(), u"Combinación Word 2");
        const int tipo = merge.QLCDisp->Codigos().IndexOf(QStringLiteral("TIP_SERV"));
        mouseClick(merge.QLCDisp->viewport(),
                   merge.QLCDisp->visualItemRect(merge.QLCDisp->item(tipo)).center());
        mouseClick(merge.SpeedButton1);
        mouseClick(merge.BitBtn5);
        mouseClick(merge.BitBtnCrearP);
        mouseClick(merge.BitBtnGuardar);
        EXPECT_TRUE(merge.gBoCreoReporte);
        mouseClick(merge.BitBtn2);
    });
    // This click is what brings up TFrmCrearWord and runs the function above from start to finish.
    mouseClick(form->SpBAyuda);
    EXPECT_EQ(dialogs->unexpectedCount(), 0);
    const QStringList merges = captions(form->Correo1->Items(4));
    // Three fixed entries, the separator, Cartas and the new merge: six in all, with the new one
    // at index 5. The click further down relies on that position.
    ASSERT_EQ(merges.size(), 6) << merges.join(u'|').toStdString();
    EXPECT_EQ(merges[5], u"&2 Combinación Word 2");
    // Trimmed in the query because a fixed-length column comes back padded on PostgreSQL, which
    // would break the comparison there.
    EXPECT_EQ(database
                  ->scalar(QStringLiteral("SELECT TRIM(CAM_GENE) FROM GN_CWORD WHERE "
                                          "RMT_CWOR = 2"))
                  .toString(),
              u"TIP_SERV");

    // Run again on a narrower query: the stored, padded columns still name the files.
    form->CdsMain->Close();
    form->CdsMain->SetCommandText(
        QStringLiteral("SELECT * FROM GN_WEBSE WHERE COD_EMPR = 1 AND TIP_SERV = 'EML'"));
    form->CdsMain->Open();
    // The first answer was used up while creating the merge; running it again asks once more.
    dialogs << DialogAnswer::press(DialogButton::Yes);
    form->Correo1->Items(4)->Items(5)->Click();
    EXPECT_EQ(dialogs->unexpectedCount(), 0);
    // The 02 is the merge's number in two digits, and the last part is the form's object name.
    QFile data(folder + QStringLiteral("CW_Data02_FrmPruebaMaestro.txt"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    // Skips the three bytes of the UTF-8 byte order mark, which would otherwise stick to the first
    // line.
    const QStringList lines = QString::fromUtf8(data.readAll().mid(3)).split(u"\r\n"_qs);
    // One line above the data, the single EML row, and the piece left after the last line break
    // make three. The wider first query would have given more, so the file was written anew.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[1].trimmed(), u"EML");
    // One request comes from creating the merge and one from running it again, so index 1 is the
    // second run.
    ASSERT_EQ(shell->requests().size(), 2u);
    EXPECT_EQ(shell->requests()[1].arguments,
              QStringList{folder + QStringLiteral("CW_Plan02_FrmPruebaMaestro.docx")});
    desktop.restore();
}

// Every MenusFromTables test runs once per engine. The engine becomes the end of the test's name,
// where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, MenusFromTables,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                             return std::string(row.param == TestEngine::Sqlite ? "Sqlite"
                                                                                : "Postgresql");
                         });

// The name ends up in the test's name and so may hold no spaces; the caption is UTF-8 text as it
// would stand in a menu.
struct CodeCase {
    const char* name;
    const char* caption;
    int code;
};

class MenuCodes : public ::testing::TestWithParam<CodeCase> {};

// Run on plain strings without a form or server, since ObtenerCodigoMenu is static. The ampersand
// is ignored wherever it stands, so "1&2 Nombre" gives 12, and a caption without a space, such as
// "&7", is valid too.
TEST_P(MenuCodes, CaptionGivesItsNumber) {
    EXPECT_EQ(TfrmFormaMaestro::ObtenerCodigoMenu(QString::fromUtf8(GetParam().caption)),
              GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Captions, MenuCodes,
                         ::testing::Values(CodeCase{"TwoDigits", "&12 Ventas", 12},
                                           CodeCase{"OneDigit", "&3 A B", 3},
                                           CodeCase{"NoAmpersand", "45 Nombre", 45},
                                           CodeCase{"AmpersandInside", "1&2 Nombre", 12},
                                           CodeCase{"OnlyNumber", "&7", 7}),
                         [](const ::testing::TestParamInfo<CodeCase>& row) {
                             return std::string(row.param.name);
                         });

// Fixed entries and separators sit in the same branches as the numbered ones. Asking for their
// number has to throw rather than return a value that could pass for a real code.
TEST(MenuCodesRefused, CaptionWithoutNumberIsAConversionError) {
    EXPECT_THROW(TfrmFormaMaestro::ObtenerCodigoMenu(QStringLiteral("&Insertar")), EConvertError);
    EXPECT_THROW(TfrmFormaMaestro::ObtenerCodigoMenu(QStringLiteral("-")), EConvertError);
}

} // namespace
} // namespace tarvik::test
