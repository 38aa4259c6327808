/*
 * Drives the saved-report submenu from end to end: rows seeded into GN_DREPO become menu entries,
 * and clicking entries runs, deletes, renames or redesigns those reports. The delete and edit
 * forms are modal, so a ModalRunnerOverride callback plays the user while the click is still in
 * progress. Answers to questions are queued before that click, and messages the form reports are
 * collected in `shown`. Results are then read from the table over a separate connection and
 * compared with the rebuilt submenu.
 */
#include "MasterFormFixture.h"

#include "controls/CodeLists.h"
#include "framework/dialogs/ModalForm.h"
#include "output/FrmEditarDRepo.h"
#include "output/FrmEliminarDRepo.h"
#include "platform/report/DesignCanvas.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Menus.h"
#include "support/FormInput.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace tarvik::test {
namespace {

using namespace report;

// A small template: one memo in the page header.
QByteArray plantilla(const QString& text) {
    // Builds the report in memory and returns its saved form, the same bytes a row keeps in
    // REP_PLAN. The object names matter: the design test finds the memo again through Page1,
    // PageHeader1 and Memo1.
    Report report;
    ReportPage* page = report.addPage(QStringLiteral("Page1"));
    Band* band = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    band->setHeight(30);
    auto memo = std::make_unique<MemoView>();
    memo->setName(QStringLiteral("Memo1"));
    // The left edge of 10 is the starting point for the design test, which drags the memo by 25
    // and expects 35.
    memo->setGeometry(QRectF(10, 5, 200, 15));
    memo->setText(text);
    band->add(std::move(memo));
    // One line per row of the master query, so a run shows which rows it read.
    Band* rows = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
    rows->setHeight(15);
    rows->setDataSetName(QStringLiteral("QryDatos"));
    auto value = std::make_unique<MemoView>();
    value->setName(QStringLiteral("MemoDato"));
    value->setGeometry(QRectF(10, 0, 200, 15));
    value->setDataField(QStringLiteral("QryDatos"), QStringLiteral("WES_URLU"));
    rows->add(std::move(value));
    return report.saveToByteArray();
}

// Rows count from 0. The click goes to the viewport because visualItemRect gives viewport
// coordinates.
void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    mouseClick(list->viewport(), list->visualItemRect(list->item(row)).center(), modifiers);
}

// Saved user reports reached from the tools menu of a master form.
class UserReportMenu : public MasterFormTest {
protected:
    void SetUp() override {
        MasterFormTest::SetUp();
        // A fresh connection name keeps this connection from replacing one that is already open.
        const QString name = QUuid::createUuid().toString();
        {
            // The inner block ends the database handle and the query before removeDatabase, which
            // Qt requires to be called with no handle or query still using the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(settings.path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // Leaves the four reports below as the only ones, so counts and positions are exact.
            q.exec(QStringLiteral("DELETE FROM GN_DREPO"));
            // Report n stands in list row n - 1. All start with state A and user OTRO, so a row
            // the session has written can be told from an untouched one.
            for (int n = 1; n <= 4; ++n) {
                q.prepare(QStringLiteral(
                    "INSERT INTO GN_DREPO (ACT_USUA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP, "
                    "RUT_DREP, REP_PLAN) VALUES ('OTRO', 'A', 'QGnRexan', ?, ?, "
                    "'PLANTILLA DINAMICA FASTREPORTS', ?)"));
                q.addBindValue(n);
                q.addBindValue(QStringLiteral("Reporte %1").arg(n));
                // Report 4 gets a NULL template, which the edit test needs for a report that
                // cannot be designed.
                q.addBindValue(n == 4 ? QVariant(QMetaType(QMetaType::QByteArray))
                                      : QVariant(plantilla(QStringLiteral("Diseño %1").arg(n))));
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        start();
        ASSERT_TRUE(form->sessionStarted());
        // The handler is called directly, with its own button as sender. The rows have to be in
        // the table before this point for the submenu to list them.
        form->DBQbe1->OnClick(form->DBQbe1);
        // Three fixed entries, one more at index 3, then the reports from index 4 on: 4 + 4 = 8.
        // Report n is therefore Items(n + 3) until one is deleted.
        ASSERT_EQ(form->Correo1->Items(2)->Count(), 8);
    }

    // Returns more than the name: name, state and user joined by bars, as in "Reporte 1|A|OTRO". A
    // number with no row gives an empty string.
    QString nameOf(int number) {
        const QString name = QUuid::createUuid().toString();
        QString value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(settings.path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT NOM_DREP, ACT_ESTA, ACT_USUA FROM GN_DREPO WHERE "
                                  "RMT_DREP = %1")
                       .arg(number));
            if (q.next()) {
                value = q.value(0).toString() + u'|' + q.value(1).toString() + u'|' +
                        q.value(2).toString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }

    // Gives an empty array both for a number with no row and for a NULL template.
    QByteArray templateOf(int number) {
        const QString name = QUuid::createUuid().toString();
        QByteArray value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(settings.path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT REP_PLAN FROM GN_DREPO WHERE RMT_DREP = %1").arg(number));
            if (q.next()) {
                value = q.value(0).toByteArray();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }
};

TEST_F(UserReportMenu, SavedReportRunsFromItsEntryAndKeepsTheQueryWhereItWas) {
    // Gives each row a text built from its own key, such as "url-EML-1", so that a printed line
    // tells which row it came from.
    sql(QStringLiteral("UPDATE GN_WEBSE SET WES_URLU = 'url-' || TIP_SERV || '-' || COD_EMPR"));
    const int rows = count(QStringLiteral("SELECT COUNT(*) FROM GN_WEBSE WHERE COD_EMPR = 1"));
    // With a single row, Last() would also be the first record, and a lost position would go
    // unnoticed.
    ASSERT_GT(rows, 1);
    form->CdsMain->SetCommandText(QStringLiteral("SELECT * FROM GN_WEBSE WHERE COD_EMPR = 1"));
    form->CdsMain->Open();
    form->CdsMain->Last();
    const int row = form->CdsMain->RecNo();
    form->Correo1->Items(2)->Items(6)->Click(); // "&3 Reporte 3"
    // The streamed text is evaluated only when the check fails, that is when `shown` has an
    // element to read.
    EXPECT_TRUE(shown.empty()) << shown[0].message.toStdString();
    EXPECT_EQ(form->CdsMain->RecNo(), row);
    // The run walks the same dataset the form shows, so it must leave its controls enabled and the
    // cursor back at the default.
    EXPECT_FALSE(form->CdsMain->ControlsDisabled());
    EXPECT_EQ(Application::instance().cursor(), Cursor::Default);
    // The preview stays on screen after the handler returned and its events ran.
    QTest::qWait(50);
    // QPointer turns null when the preview is destroyed, which the last check relies on.
    QPointer<ReportPreview> preview = form->findChild<ReportPreview*>();
    ASSERT_FALSE(preview.isNull());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->isWindow());
    const auto& items = preview->report().pages.at(0).items;
    ASSERT_FALSE(items.empty());
    // The page header is printed first, so item 0 holds the memo text of report 3 and proves that
    // the right template was loaded.
    EXPECT_EQ(std::get<PreparedText>(items.at(0)).lines, QStringList{u"Diseño 3"_qs});
    QStringList values;
    for (const PreparedItem& item : items) {
        if (const auto* text = std::get_if<PreparedText>(&item)) {
            values += text->lines;
        }
    }
    for (const QString& tipo : {u"G"_qs, u"EML"_qs}) {
        EXPECT_TRUE(values.contains(QStringLiteral("url-%1-1").arg(tipo))) << tipo.toStdString();
    }
    // One line for each row: the report starts from the first record although the query stood on
    // the last. A run from the current record would print just one.
    EXPECT_EQ(values.filter(QStringLiteral("url-")).size(), rows);
    preview->close();
    // The preview is destroyed through the event loop, so the loop must turn before the pointer is
    // checked.
    QTest::qWait(10);
    EXPECT_TRUE(preview.isNull());
}

TEST_F(UserReportMenu, DeletingThreeSelectedReportsRebuildsTheSubmenu) {
    dialogs << DialogAnswer::press(DialogButton::Yes);
    // The parameter hides the fixture's `shown` inside the callback. A failed ASSERT in here
    // leaves only the callback, and the test body goes on after the click.
    ModalRunnerOverride runner([](TForm& shown) {
        shown.show();
        // The cast to a reference throws if the entry opened some other form.
        auto& remove = dynamic_cast<TFrmEliminarDRepo&>(shown);
        ASSERT_EQ(remove.DBGrdDRepo->count(), 4);
        clickRow(remove.DBGrdDRepo, 0);
        // Ctrl adds to the selection. Rows 0, 2 and 3 are reports 1, 3 and 4, so only report 2
        // remains.
        clickRow(remove.DBGrdDRepo, 2, Qt::ControlModifier);
        clickRow(remove.DBGrdDRepo, 3, Qt::ControlModifier);
        mouseClick(remove.BtnAceptar);
    });
    form->Correo1->Items(2)->Items(1)->Click();
    EXPECT_TRUE(shown.empty()) << shown[0].message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_DREPO")), 1);
    EXPECT_FALSE(nameOf(2).isEmpty());
    EXPECT_EQ(form->Correo1->Items(2)->Count(), 5);
    // The caption keeps the report's own number: report 2 has moved up to the first place but is
    // still "&2".
    EXPECT_EQ(form->Correo1->Items(2)->Items(4)->Caption(), u"&2 Reporte 2");
    EXPECT_EQ(dialogs->calls().at(0).caption, u"Prueba Maestro");
}

TEST_F(UserReportMenu, AnsweringNoDeletesNothingAndLeavesTheSubmenu) {
    dialogs << DialogAnswer::press(DialogButton::No);
    // The same pointer afterwards shows that the entry was not replaced, which comparing captions
    // could not tell.
    TMenuItem* before = form->Correo1->Items(2)->Items(4);
    ModalRunnerOverride runner([](TForm& shown) {
        shown.show();
        auto& remove = dynamic_cast<TFrmEliminarDRepo&>(shown);
        clickRow(remove.DBGrdDRepo, 1);
        mouseClick(remove.BtnAceptar);
    });
    form->Correo1->Items(2)->Items(1)->Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_DREPO")), 4);
    EXPECT_EQ(form->Correo1->Items(2)->Items(4), before);
}

TEST_F(UserReportMenu, RenamesAndADesignAreAppliedTogetherOnAccept) {
    dialogs << DialogAnswer::press(DialogButton::Yes);
    // The designer opens from inside the edit form, so its callback runs nested in the modal one
    // below and must be installed before the click.
    DesignerRunnerOverride designer([](ReportDesigner& d) {
        d.show();
        ReportObject* memo = d.work()
                                 .findPage(QStringLiteral("Page1"))
                                 ->findBand(QStringLiteral("PageHeader1"))
                                 ->findObject(QStringLiteral("Memo1"));
        // objectRect answers in canvas coordinates, which is what the simulated drag needs.
        const QRect at = d.canvas()->objectRect(memo);
        mouseDrag(d.canvas(), at.center(), at.center() + QPoint(25, 0));
        mouseClick(d.BtnAceptar);
    });
    ModalRunnerOverride runner([](TForm& shown) {
        shown.show();
        auto& edit = dynamic_cast<TFrmEditarDRepo&>(shown);
        EXPECT_TRUE(edit.BtnDiseno->isVisible());
        // The report without a template cannot be designed.
        clickRow(edit.DBGrdDRepo, 3);
        EXPECT_FALSE(edit.BtnDiseno->isEnabled());
        for (int row : {0, 1}) {
            clickRow(edit.DBGrdDRepo, row);
            edit.DBEdtNomDrep->setFocus();
            // Moves to the end without selecting, so the typed text is appended: "Reporte 1"
            // becomes "Reporte 1 nuevo".
            edit.DBEdtNomDrep->end(false);
            typeText(edit.DBEdtNomDrep, QStringLiteral(" nuevo"));
            pressKey(edit.DBEdtNomDrep, Qt::Key_Return);
        }
        clickRow(edit.DBGrdDRepo, 2);
        EXPECT_TRUE(edit.BtnDiseno->isEnabled());
        mouseClick(edit.BtnDiseno);
        mouseClick(edit.BtnAceptar);
        EXPECT_TRUE(edit.accepted());
    });
    form->Correo1->Items(2)->Items(2)->Click();
    EXPECT_TRUE(shown.empty()) << shown[0].message.toStdString();
    EXPECT_EQ(nameOf(1), u"Reporte 1 nuevo|M|TARVIK");
    EXPECT_EQ(nameOf(2), u"Reporte 2 nuevo|M|TARVIK");
    // Report 3 was only redesigned, yet it is stamped like the renamed ones: state M and the
    // session's user.
    EXPECT_EQ(nameOf(3), u"Reporte 3|M|TARVIK");
    // Loads the template back from the table, so the check covers what was saved and not what the
    // designer held in memory.
    Report designed;
    designed.loadFromByteArray(templateOf(3));
    const ReportObject* memo = designed.findPage(QStringLiteral("Page1"))
                                   ->findBand(QStringLiteral("PageHeader1"))
                                   ->findObject(QStringLiteral("Memo1"));
    // 10 + 25 = 35. The tolerance takes up the rounding between canvas pixels and report units.
    EXPECT_NEAR(memo->geometry().left(), 35, 0.6);
    EXPECT_EQ(form->Correo1->Items(2)->Items(4)->Caption(), u"&1 Reporte 1 nuevo");
}

// A name typed and accepted at once, with the focus still in the name edit, reaches the
// row whichever way the user accepts.
class UserReportRenameAccept : public UserReportMenu,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(UserReportRenameAccept, TheTypedNameIsSaved) {
    const std::string how = GetParam();
    dialogs << DialogAnswer::press(DialogButton::Yes);
    ModalRunnerOverride runner([&how](TForm& shown) {
        shown.show();
        shown.activateWindow();
        // The accelerator is looked up for the active window, so Alt+A would go nowhere before
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        auto& edit = dynamic_cast<TFrmEditarDRepo&>(shown);
        clickRow(edit.DBGrdDRepo, 1);
        edit.DBEdtNomDrep->setFocus();
        edit.DBEdtNomDrep->selectAll();
        // Replaces the selected name, and no Return follows: accepting has to pick up the pending
        // text by itself.
        typeText(edit.DBEdtNomDrep, QStringLiteral("Ventas"));
        if (how == "Accelerator") {
            // Through the shortcut map, as the keyboard reaches a button's accelerator.
            QTest::keyClick(edit.DBEdtNomDrep, Qt::Key_A, Qt::AltModifier);
            // A button reached by its accelerator clicks itself a moment later.
            for (int waited = 0; edit.isVisible() && waited < 2000; waited += 20) {
                QTest::qWait(20);
            }
        } else {
            mouseClick(edit.BtnAceptar);
        }
        EXPECT_TRUE(edit.accepted());
    });
    form->Correo1->Items(2)->Items(2)->Click();
    EXPECT_TRUE(shown.empty()) << shown[0].message.toStdString();
    EXPECT_EQ(nameOf(2), u"Ventas|M|TARVIK");
    // Report 2 is at index 2 + 3 = 5.
    EXPECT_EQ(form->Correo1->Items(2)->Items(5)->Caption(), u"&2 Ventas");
}

INSTANTIATE_TEST_SUITE_P(Ways, UserReportRenameAccept, ::testing::Values("Accelerator", "Button"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             return std::string(row.param);
                         });

TEST_F(UserReportMenu, CancelLosesEveryChangeAndBlankNamesAreRefused) {
    dialogs << DialogAnswer::press(DialogButton::Yes);
    ModalRunnerOverride runner([](TForm& shown) {
        shown.show();
        auto& edit = dynamic_cast<TFrmEditarDRepo&>(shown);
        clickRow(edit.DBGrdDRepo, 0);
        edit.DBEdtNomDrep->setFocus();
        typeText(edit.DBEdtNomDrep, QStringLiteral("X"));
        // Return confirms this name in the form, yet it must not reach the table before the form
        // is accepted.
        pressKey(edit.DBEdtNomDrep, Qt::Key_Return);
        clickRow(edit.DBGrdDRepo, 1);
        edit.DBEdtNomDrep->selectAll();
        pressKey(edit.DBEdtNomDrep, Qt::Key_Delete);
        pressKey(edit.DBEdtNomDrep, Qt::Key_Return);
        // Refusing the blank name puts the old one back into the edit.
        EXPECT_EQ(edit.DBEdtNomDrep->text(), u"Reporte 2");
        mouseClick(edit.BtnCancelar);
        EXPECT_FALSE(edit.accepted());
        EXPECT_FALSE(edit.isVisible());
    });
    form->Correo1->Items(2)->Items(2)->Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, u"Nuevo Nombre del Reporte Inválido.");
    // Still state A and user OTRO, although a new name had been typed for this report: cancelling
    // wrote nothing at all.
    EXPECT_EQ(nameOf(1), u"Reporte 1|A|OTRO");
    EXPECT_EQ(nameOf(2), u"Reporte 2|A|OTRO");
}

} // namespace
} // namespace tarvik::test
