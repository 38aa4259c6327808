/*
 * Drives the user report form with simulated clicks and keys, from choosing fields to the printed
 * PDF. The fixture fills a small dataset, hands it to the form and shows the form, so a test
 * starts with fields ready to choose. choose moves fields over, a click on BitBtn5 builds the
 * report in frxRptDesign, and save stores it in GN_DREPO, where a second form can open it by
 * number. Answers to dialogs have to be queued before the click that raises them. Stored rows are
 * read through a separate SQLite connection, so the checks see the database file and not the
 * form's memory.
 */
#include "support/FileReaders.h"
#include "support/FormInput.h"

#include "controls/CodeLists.h"
#include "data/InProcessSession.h"
#include "data/SClientDataSet.h"
#include "output/FrmUDRepor.h"
#include "output/MontoEscrito.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/report/DesignCanvas.h"
#include "platform/report/PdfExport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportQueryPanel.h"
#include "platform/ui/SpeedButton.h"
#include "support/ScopedServices.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

using namespace report;

// One more than the 13 fields the form accepts, so choosing them all reaches the refusal. It also
// means the largest accepted layout leaves F14 unchosen, to be checked as absent from the PDF.
constexpr int kFields = 14;

// A master query of fourteen visible fields F01..F14 (labels Campo 1..14), a hidden one
// and CAS_CONT, with three rows whose values name their row and column.
void fillMain(TClientDataSet& main) {
    for (int i = 1; i <= kFields; ++i) {
        // Pads the number to two digits in base 10: 1 gives F01 and 14 gives F14. The layout test
        // builds the expected field names with the same padding.
        main.FieldDefs().Add(QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')),
                             TFieldType::ftString, 20);
    }
    main.FieldDefs().Add(QStringLiteral("OCULTO"), TFieldType::ftString, 20);
    // Stays visible, unlike OCULTO and VALOR, so its absence from the offered list comes from a
    // rule of the form and not from the visible flag. It gets no value in the rows below.
    main.FieldDefs().Add(QStringLiteral("CAS_CONT"), TFieldType::ftInteger);
    main.FieldDefs().Add(QStringLiteral("VALOR"), TFieldType::ftFloat);
    main.CreateDataSet();
    for (int i = 1; i <= kFields; ++i) {
        // Labels go on the fields, which exist only once the dataset is created. Here and below,
        // index i - 1 relies on the fields keeping the order of their definitions.
        main.Fields()[i - 1]->setDisplayLabel(QStringLiteral("Campo %1").arg(i));
    }
    main.FieldByName(QStringLiteral("OCULTO"))->setVisible(false);
    main.FieldByName(QStringLiteral("VALOR"))->setVisible(false);
    for (int row = 1; row <= 3; ++row) {
        main.Append();
        for (int i = 1; i <= kFields; ++i) {
            // Row 2, column 3 holds r2c3, so a piece of PDF text tells exactly which cell it came
            // from.
            main.Fields()[i - 1]->setValue(QStringLiteral("r%1c%2").arg(row).arg(i));
        }
        // Gives 1000, 2000 and 3000; the amount test adds 500 to this value inside an expression.
        main.FieldByName(QStringLiteral("VALOR"))->setValue(row * 1000.0);
        main.Post();
    }
    // Appending leaves the cursor on the last row, so it goes back to the first before the form
    // sees the data.
    main.First();
}

class UserReport : public ::testing::Test {
protected:
    // The dataset has to be complete before the form gets it, because CargarCampos builds the
    // offered list from its fields. QGnRexan is the program name under which saved rows are found
    // again in FOR_DREP.
    void SetUp() override {
        fillMain(main);
        form = std::make_unique<TFrmUDRepor>();
        form->IniciarReporteDinamico(&server.connection, 1, QStringLiteral("QGnRexan"),
                                     QStringLiteral("TARVIK"), QStringLiteral("Log Documental"),
                                     false, &main);
        form->CargarCampos(&main);
        form->DoShow();
    }

    // Selects the first n offered fields with clicks and the select button.
    void choose(int n) {
        // A chosen field leaves the offered list, so the next one is again at position 0 and
        // choose(3) takes F01, F02 and F03 in that order. n must not exceed the fields still
        // offered, since item(0) of an empty list is null.
        for (int i = 0; i < n; ++i) {
            QListWidgetItem* item = form->QLCDisp->item(0);
            // visualItemRect answers in viewport coordinates, so the click has to go to the
            // viewport and not to the list widget itself.
            mouseClick(form->QLCDisp->viewport(), form->QLCDisp->visualItemRect(item).center());
            mouseClick(form->SpeedButton1);
        }
    }

    // Returns the first column of the first row. A query without rows gives an invalid QVariant,
    // which toInt reads as 0. The random connection name keeps repeated calls from replacing a
    // connection already registered.
    QVariant scalar(const QString& sql) {
        const QString name = QUuid::createUuid().toString();
        QVariant value;
        {
            // The inner block destroys the query and the database handle before removeDatabase
            // runs; Qt warns that the connection is still in use otherwise.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(server.settings.path);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
            if (query.next()) {
                value = query.value(0);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }

    // Yes is queued first because the confirmation is raised, and must be answered, while the
    // click is still being handled. A failed ASSERT here leaves only this helper; the test that
    // called it goes on.
    void save() {
        dialogs << DialogAnswer::press(DialogButton::Yes);
        mouseClick(form->BitBtnGuardar);
        ASSERT_EQ(dialogs->unexpectedCount(), 0);
    }

    // Prepares the report again on each call, so the PDF shows the design and data as they are
    // now. The export works on the prepared pages and therefore has to come second. A repeated
    // file name replaces the earlier PDF in the temporary folder.
    QString render(Report& report, const QString& file) {
        report.prepareReport();
        const QString path = dir.filePath(file);
        PdfExport::write(report.preparedReport(), path, PdfExportSettings());
        return pdfText(path);
    }

    // Members are destroyed in reverse order, so the form goes before the dataset and the session
    // whose addresses it was given. Keep server and main declared above form.
    InProcessSession server{0};
    TClientDataSet main;
    std::unique_ptr<TFrmUDRepor> form;
    ScopedDialogScript dialogs;
    QTemporaryDir dir;
};

TEST_F(UserReport, OffersTheVisibleFieldsAndTheFirstFreeName) {
    // Seventeen fields are defined and three are left out: OCULTO, VALOR and CAS_CONT. GN_DREPO
    // has no rows yet, so the proposed name carries number 1.
    EXPECT_EQ(form->QLCDisp->count(), kFields);
    EXPECT_FALSE(form->QLCDisp->Codigos().lines().contains(u"OCULTO"_qs));
    EXPECT_FALSE(form->QLCDisp->Codigos().lines().contains(u"CAS_CONT"_qs));
    EXPECT_EQ(form->EdtNomRepo->text(), u"Reporte Dinámico 1");
    EXPECT_EQ(form->windowTitle(), u"TarviK - Log Documental");
}

// One layout to verify: how many fields are chosen, and the page orientation and column space
// expected for them.
struct LayoutCase {
    const char* name;
    int fields;
    Orientation orientation;
    // Width the columns divide equally, in the units of geometry(). Nine fields on 740.41 get
    // about 82.27 each, ten on 980.41 get 98.04 and thirteen get about 75.42.
    double usable;
};

// WithParamInterface is used instead of TestWithParam because UserReport already derives from
// Test, and a second Test base would make the class ambiguous.
class UserReportLayout : public UserReport, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UserReportLayout, ColumnsShareTheUsableWidthAndPrintEveryValue) {
    const LayoutCase& c = GetParam();
    choose(c.fields);
    mouseClick(form->BitBtn5);
    // The streamed text is evaluated only when the assertion fails, that is, when call 0 exists.
    ASSERT_EQ(dialogs->calls().size(), 0u) << dialogs->calls()[0].text.toStdString();
    EXPECT_TRUE(form->BitBtnGuardar->isEnabled());
    ReportPage* page = form->frxRptDesign->findPage(QStringLiteral("Page1"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->orientation(), c.orientation);
    const Band* header = page->findBand(QStringLiteral("Header1"));
    const Band* master = page->findBand(QStringLiteral("MasterData1"));
    EXPECT_EQ(master->dataSetName(), u"QryDatos");
    ASSERT_EQ(int(master->objects().size()), c.fields);
    // Column i starts at i * column with no gap between columns: with nine fields the third one, i
    // = 2, starts at about 164.54.
    const double column = c.usable / c.fields;
    for (int i = 0; i < c.fields; ++i) {
        const QRectF g = master->objects()[std::size_t(i)]->geometry();
        EXPECT_NEAR(g.left(), i * column, 0.01) << i;
        EXPECT_NEAR(g.width(), column, 0.01) << i;
        // The header holds another object at index 0, so the caption of column i is object i + 1
        // there, while its value is object i of the master band. The casts are unchecked and rely
        // on these objects being memos.
        const auto* label =
            static_cast<const MemoView*>(header->objects()[std::size_t(i) + 1].get());
        EXPECT_EQ(label->text(), QStringLiteral("Campo %1").arg(i + 1));
        EXPECT_TRUE(label->font().bold());
        const auto* value = static_cast<const MemoView*>(master->objects()[std::size_t(i)].get());
        EXPECT_EQ(value->dataField(), QStringLiteral("F%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    }

    save();
    EXPECT_TRUE(form->CreoReporte());
    EXPECT_EQ(scalar(QStringLiteral("SELECT RMT_DREP FROM GN_DREPO")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOM_DREP FROM GN_DREPO")).toString(),
              u"Reporte Dinámico 1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT RUT_DREP FROM GN_DREPO")).toString(),
              u"PLANTILLA DINAMICA FASTREPORTS");

    // Run again from the table, on another form, as the tools menu does.
    TFrmUDRepor runner;
    // The program name is spelled in lower case although the report was saved as QGnRexan. The
    // stored row must be found anyway, and the page must print the spelling given here, as the
    // check for "TarviK: qgnrexan" shows.
    runner.IniciarReporteDinamico(&server.connection, 1, QStringLiteral("qgnrexan"),
                                  QStringLiteral("TARVIK"), QStringLiteral("Log Documental"), false,
                                  &main);
    runner.AbrirReporteDinamico(1);
    ASSERT_NE(runner.frxRptDesign->previewWindow(), nullptr);
    const QString text = render(*runner.frxRptDesign, QStringLiteral("reporte.pdf"));
    for (int i = 1; i <= c.fields; ++i) {
        EXPECT_TRUE(text.contains(QStringLiteral("Campo %1").arg(i))) << i;
        for (int row = 1; row <= 3; ++row) {
            EXPECT_TRUE(text.contains(QStringLiteral("r%1c%2").arg(row).arg(i)))
                << "r" << row << "c" << i;
        }
    }
    // The first field not chosen must stay out of the print: r1c10 with nine fields, r1c14 with
    // thirteen.
    EXPECT_FALSE(text.contains(QStringLiteral("r1c%1").arg(c.fields + 1)));
    EXPECT_TRUE(text.contains(u"Reporte Dinámico Log Documental"));
    EXPECT_TRUE(text.contains(u"Usuario: TARVIK"));
    EXPECT_TRUE(text.contains(u"TarviK: qgnrexan"));
    runner.frxRptDesign->previewWindow()->close();
}

// Nine and ten sit on both sides of the change from portrait to landscape, and thirteen is the
// largest number accepted. The case name becomes part of the test name, so it must be unique and
// limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, UserReportLayout,
    ::testing::Values(LayoutCase{"NinePortrait", 9, Orientation::Portrait, 740.41},
                      LayoutCase{"TenLandscape", 10, Orientation::Landscape, 980.41},
                      LayoutCase{"ThirteenLandscape", 13, Orientation::Landscape, 980.41}),
    [](const ::testing::TestParamInfo<LayoutCase>& row) { return std::string(row.param.name); });

class UserReportTabs : public UserReport, public ::testing::WithParamInterface<int> {};

// A TAB inside a value is drawn as a blank: what follows it stays inside the page.
TEST_P(UserReportTabs, TextAfterATabStaysOnThePage) {
    const int fields = GetParam();
    // Only the first row is changed, so the words searched for later occur in that row alone.
    main.First();
    main.Edit();
    for (int i = 1; i <= fields; ++i) {
        // One arg call fills both %1 markers: field 3 holds a3, a TAB and tras3.
        main.Fields()[i - 1]->setValue(QStringLiteral("a%1\ttras%1").arg(i));
    }
    main.Post();
    main.First();
    choose(fields);
    mouseClick(form->BitBtn5);
    ASSERT_EQ(dialogs->calls().size(), 0u);
    // Follows the same steps as render, but the PDF is read back as words with positions instead
    // of plain text.
    form->frxRptDesign->prepareReport();
    const QString path = dir.filePath(QStringLiteral("tabs.pdf"));
    PdfExport::write(form->frxRptDesign->preparedReport(), path, PdfExportSettings());
    const PdfWords pdf = pdfWords(path);
    ASSERT_GT(pdf.pageWidth, 0);
    for (int i = 1; i <= fields; ++i) {
        const QString after = QStringLiteral("tras%1").arg(i);
        // Compares whole words, so tras1 is not mistaken for tras10, and a word still joined to
        // the text before the TAB would not be found. The position stored with the word is then
        // compared with the page width.
        const auto found = std::find_if(pdf.words.begin(), pdf.words.end(),
                                        [&](const auto& w) { return w.first == after; });
        ASSERT_NE(found, pdf.words.end()) << after.toStdString();
        EXPECT_LE(found->second, pdf.pageWidth) << after.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, UserReportTabs, ::testing::Values(5, 10),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::to_string(row.param) + "Fields";
                         });

// The refusal has to come before anything is built: the report keeps no pages and the preview
// button stays disabled.
TEST_F(UserReport, FourteenFieldsLeaveTheReportUntouched) {
    choose(kFields);
    mouseClick(form->BitBtn5);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_TRUE(dialogs->calls()[0].text.startsWith(
        u"Para un correcto diseño automático del reporte, solo se permite seleccionar un "
        u"máximo de 13 campos."));
    EXPECT_TRUE(form->frxRptDesign->pages().empty());
    EXPECT_FALSE(form->BitBtnPreview->isEnabled());
}

TEST_F(UserReport, ValorEscritoWritesTheAmountInAMemo) {
    choose(1);
    mouseClick(form->BitBtn5);
    Band* master = form->frxRptDesign->findPage(QStringLiteral("Page1"))
                       ->findBand(QStringLiteral("MasterData1"));
    auto memo = std::make_unique<MemoView>();
    memo->setName(QStringLiteral("MemoValor"));
    memo->setGeometry(QRectF(0, 0, 700, 15));
    // The first amount comes from a field hidden from the offered list, which expressions can
    // still read: 1000 + 500 in the first row gives MIL QUINIENTOS. The second is a negative
    // literal with cents.
    memo->setText(QStringLiteral("[ValorEscrito(<QryDatos.\"VALOR\"> + 500)] / "
                                 "[ValorEscrito(-35.25)]"));
    master->add(std::move(memo));
    // Moves the generated value below the new memo, which takes the top 15 units. The value then
    // ends at 20 + 15 = 35, so the band is raised to 40 to hold both.
    master->objects().front()->setGeometry(QRectF(0, 20, 50, 15));
    master->setHeight(40);
    const QString text = render(*form->frxRptDesign, QStringLiteral("valor.pdf"));
    EXPECT_TRUE(text.contains(u"MIL QUINIENTOS", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"TREINTA Y CINCO", Qt::CaseInsensitive)) << text.toStdString();
}

// Amounts with more digits than a double holds reach the words exact, cents and all.
TEST_F(UserReport, ValorEscritoKeepsTheDecimalValueExact) {
    choose(1);
    mouseClick(form->BitBtn5);
    Band* master = form->frxRptDesign->findPage(QStringLiteral("Page1"))
                       ->findBand(QStringLiteral("MasterData1"));
    master->setHeight(90);
    // The memo added in the loop takes the top 60 units, so the generated value starts at 70 and
    // ends at 85, inside the height of 90.
    master->objects().front()->setGeometry(QRectF(0, 70, 50, 15));
    QVariant result;
    // Each amount is paired as text for the report and as a long double for the expected words. A
    // double near 999999999999999.99 moves in steps of 0.125 and would become 1000000000000000;
    // near 99999999999999.99 the nearest double ends in .984375, which rounds to 98 cents.
    for (const auto& [written, exact] :
         {std::pair{"99999999999999.99", 99999999999999.99L},
          std::pair{"999999999999999.99", 999999999999999.99L}, std::pair{"0.07", 0.07L}}) {
        SCOPED_TRACE(written);
        const QString expected = MontoEnLetras(exact);
        // Checks the expected words themselves first, so that an error shared by both paths cannot
        // pass as agreement.
        ASSERT_TRUE(expected.contains(exact < 1 ? u"SIETE CENTAVOS" : u"NOVENTA Y NUEVE CENTAVOS"))
            << expected.toStdString();
        // Through the report's own expression, as a memo of a user report writes it.
        form->frxRptDesign->OnUserFunction(QStringLiteral("ValorEscrito"),
                                           {QString::fromLatin1(written)}, result);
        EXPECT_EQ(result.toString(), expected);
        auto memo = std::make_unique<MemoView>();
        memo->setName(QStringLiteral("MemoGrande"));
        memo->setGeometry(QRectF(0, 0, 700, 60));
        memo->setText(QStringLiteral("[ValorEscrito(%1)]").arg(QLatin1String(written)));
        master->add(std::move(memo));
        const QString text = render(*form->frxRptDesign, QStringLiteral("grande.pdf"));
        // A memo breaks long text into lines, so simplified turns the breaks into single blanks
        // before comparing. The first 60 characters cover the start of the amount and the next
        // check covers the cents at its end.
        EXPECT_TRUE(text.simplified().contains(expected.simplified().left(60)))
            << text.toStdString();
        EXPECT_TRUE(text.simplified().contains(
            exact < 1 ? u"SIETE CENTAVOS" : u"NOVENTA Y NUEVE CENTAVOS", Qt::CaseInsensitive))
            << text.toStdString();
        // Removes the memo just added, at the end of the list, so the next amount is not printed
        // over this one.
        master->take(int(master->objects().size()) - 1);
    }
}

// The other row is inserted after SetUp, when the form has already proposed its name, so the
// number has to be settled while saving. Number 4 is taken under another spelling of the same
// program, and the new report must get 5 instead of 1.
TEST_F(UserReport, NumberTakenByAnotherProgramSpellingIsSkipped) {
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(server.settings.path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "INSERT INTO GN_DREPO (ACT_USUA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP) VALUES "
            "('OTRO', 'A', 'qgnrexan', 4, 'Del otro')")));
    }
    QSqlDatabase::removeDatabase(name);
    choose(2);
    mouseClick(form->BitBtn5);
    save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(RMT_DREP) FROM GN_DREPO WHERE FOR_DREP = "
                                    "'QGnRexan'"))
                  .toInt(),
              5);
}

TEST_F(UserReport, BlankNameIsRefusedBeforeTheServer) {
    choose(2);
    mouseClick(form->BitBtn5);
    form->EdtNomRepo->clear();
    // Answers the confirmation only; the refusal is the second dialog. The empty table then shows
    // that no row was stored.
    dialogs << DialogAnswer::press(DialogButton::Yes);
    mouseClick(form->BitBtnGuardar);
    ASSERT_EQ(dialogs->calls().size(), 2u);
    EXPECT_EQ(dialogs->calls()[1].text, u"Nuevo Nombre del Reporte Inválido.");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GN_DREPO")).toInt(), 0);
}

TEST_F(UserReport, DesignerChangesSurviveSaveAndReopen) {
    choose(3);
    mouseClick(form->BitBtn5);
    // Shows that the designer callback ran at all; without it the checks inside could be skipped
    // unnoticed.
    bool ran = false;
    {
        DesignerRunnerOverride designer([&](ReportDesigner& d) {
            ran = true;
            d.show();
            // The edits go to the designer's working report, reached through d.work(). The form's
            // report receives them with BtnAceptar.
            DesignCanvas* canvas = d.canvas();
            Band* master =
                d.work().findPage(QStringLiteral("Page1"))->findBand(QStringLiteral("MasterData1"));
            ReportObject* value = master->findObject(QStringLiteral("MemoDat2"));
            const QRect before = canvas->objectRect(value);
            // Drag the second column 40 units right and 3 down, then nudge it with keys.
            mouseDrag(canvas, before.center(), before.center() + QPoint(40, 3));
            EXPECT_EQ(d.selectedObject(), value);
            // An arrow key moves the object by one unit, and Shift with an arrow resizes it by
            // one. Together with the drag this gives 40 + 1 to the right, 3 down and a height of
            // 15.12 + 1.
            pressKey(canvas, Qt::Key_Right);
            pressKey(canvas, Qt::Key_Down, {}, Qt::ShiftModifier);
            // Retitle the first column's caption through the text box.
            Band* header =
                d.work().findPage(QStringLiteral("Page1"))->findBand(QStringLiteral("Header1"));
            ReportObject* caption = header->findObject(QStringLiteral("MemoEnc1"));
            mouseClick(canvas, canvas->objectRect(caption).center());
            EXPECT_EQ(d.selectedObject(), caption);
            // The text box and the italic box act on the selected object, so the caption has to be
            // selected before they are used.
            d.EdtTexto->selectAll();
            typeText(d.EdtTexto, QStringLiteral("Nombre Completo"));
            pressKey(d.ChkCursiva, Qt::Key_Space, QStringLiteral(" "));
            // Take the third column out.
            mouseClick(canvas,
                       canvas->objectRect(master->findObject(QStringLiteral("MemoDat3"))).center());
            pressKey(canvas, Qt::Key_Delete);
            mouseClick(d.BtnAceptar);
        });
        mouseClick(form->BitBtnDiseno);
    }
    ASSERT_TRUE(ran);
    save();

    // A new form has nothing of the edited report in memory, so what it opens as number 1 comes
    // from the stored row.
    TFrmUDRepor again;
    again.IniciarReporteDinamico(&server.connection, 1, QStringLiteral("QGnRexan"),
                                 QStringLiteral("TARVIK"), QStringLiteral("Log Documental"), false,
                                 &main);
    again.AbrirReporteDinamico(1);
    ReportPage* page = again.frxRptDesign->findPage(QStringLiteral("Page1"));
    ASSERT_NE(page, nullptr);
    const Band* master = page->findBand(QStringLiteral("MasterData1"));
    const double column = 740.41 / 3;
    const ReportObject* moved = master->findObject(QStringLiteral("MemoDat2"));
    ASSERT_NE(moved, nullptr);
    // The second column began at 740.41 / 3, about 246.80, and should now be at about 287.80. The
    // tolerance is wider than for the height because a mouse drag works in whole pixels.
    EXPECT_NEAR(moved->geometry().left(), column + 41, 0.6);
    EXPECT_NEAR(moved->geometry().top(), 3, 0.6);
    EXPECT_NEAR(moved->geometry().height(), 15.12 + 1, 0.01);
    EXPECT_EQ(master->findObject(QStringLiteral("MemoDat3")), nullptr);
    const auto* caption = static_cast<const MemoView*>(
        page->findBand(QStringLiteral("Header1"))->findObject(QStringLiteral("MemoEnc1")));
    EXPECT_EQ(caption->text(), u"Nombre Completo");
    EXPECT_TRUE(caption->font().italic());
    const QString text = render(*again.frxRptDesign, QStringLiteral("disenado.pdf"));
    EXPECT_TRUE(text.contains(u"Nombre Completo"));
    EXPECT_TRUE(text.contains(u"r2c2"));
    EXPECT_FALSE(text.contains(u"r2c3"));
    if (again.frxRptDesign->previewWindow()) {
        again.frxRptDesign->previewWindow()->close();
    }
}

// A report query inserted from the registry in the designer, its SQL, parameter and
// field alias typed there, runs on the session's connection as a read when the saved
// report runs again.
TEST_F(UserReport, QueryInsertedInTheDesignerRunsWithTheSavedReport) {
    const QString empresa =
        scalar(QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 2"))
            .toString()
            .trimmed();
    // An empty string is contained in any text, so the last check would prove nothing without a
    // real name here.
    ASSERT_FALSE(empresa.isEmpty());
    choose(1);
    mouseClick(form->BitBtn5);
    bool ran = false;
    {
        DesignerRunnerOverride designer([&](ReportDesigner& d) {
            ran = true;
            d.show();
            // The cell editors are found further down through focusWidget, which is null while the
            // application has no active window.
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            ReportQueryPanel& q = *d.PnlConsultas;
            EXPECT_TRUE(q.isVisibleTo(&d));
            const int kind = q.CmbClase->findText(u"Norvexa FrxDataset"_qs);
            ASSERT_GE(kind, 0);
            q.CmbClase->setCurrentIndex(kind);
            mouseClick(q.BtnInsertar);
            ASSERT_EQ(q.CmbConsulta->currentText(), u"Consulta1");
            // The "Database" editor names the default connection of the form.
            EXPECT_EQ(q.LblBaseDatos->text(), server.connection.objectName());
            EXPECT_FALSE(q.LblBaseDatos->text().isEmpty());
            q.EdtSQL->setFocus();
            typeText(q.EdtSQL, QStringLiteral("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE WHERE "
                                              "COD_EMPR = :EMPRESA"));
            // Applying the SQL is what lists its :EMPRESA marker as a parameter, so this click has
            // to come before the table is filled in.
            mouseClick(q.BtnAplicar);
            // The marker became a parameter: give it its type and value.
            ASSERT_EQ(q.TblParametros->rowCount(), 1);
            EXPECT_EQ(q.TblParametros->item(0, 0)->text(), u"EMPRESA");
            for (const auto& [column, text] :
                 {std::pair{1, u"integer"_qs}, std::pair{3, u"2"_qs}}) {
                // Double-clicking a cell opens its editor, which takes the focus, and Return
                // commits the text. The position is computed anew for each cell, in viewport
                // coordinates.
                const QRect at = q.TblParametros->visualItemRect(q.TblParametros->item(0, column));
                mouseDoubleClick(q.TblParametros->viewport(), at.center());
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                typeText(editor, text);
                pressKey(editor, Qt::Key_Return);
            }
            q.EdtAlias->setFocus();
            // The query selects two columns but only NOM_EMPR gets an alias. The status line then
            // lists Empresa alone, and the field is offered as Consulta1.Empresa.
            typeText(q.EdtAlias, QStringLiteral("NOM_EMPR=Empresa"));
            mouseClick(q.BtnAplicar);
            EXPECT_EQ(q.LblEstado->text(), u"Campos: Empresa") << q.LblEstado->text().toStdString();
            const int field = d.CmbCampo->findText(u"Consulta1.Empresa"_qs);
            ASSERT_GE(field, 0);
            d.CmbCampo->setCurrentIndex(field);
            mouseClick(d.BtnAgregarCampo);
            // Wide enough for the whole name: its lower right corner dragged right.
            ReportObject* added = d.selectedObject();
            ASSERT_NE(added, nullptr);
            const QRect at = d.canvas()->objectRect(added);
            // Starts one pixel inside the corner so that the press lands on the object. Both ends
            // lie on the same height, so only the width grows, by about 451 pixels.
            mouseDrag(d.canvas(), at.bottomRight() - QPoint(1, 1),
                      at.bottomRight() + QPoint(450, -1));
            EXPECT_GT(added->geometry().width(), 400);
            mouseClick(d.BtnAceptar);
        });
        mouseClick(form->BitBtnDiseno);
    }
    ASSERT_TRUE(ran);
    ASSERT_EQ(dialogs->calls().size(), 0u) << dialogs->calls()[0].text.toStdString();
    save();

    TFrmUDRepor again;
    again.IniciarReporteDinamico(&server.connection, 1, QStringLiteral("QGnRexan"),
                                 QStringLiteral("TARVIK"), QStringLiteral("Log Documental"), false,
                                 &main);
    again.AbrirReporteDinamico(1);
    // The query has to travel inside the saved report, since this form never saw the designer
    // session that created it.
    ASSERT_NE(again.frxRptDesign->findDataSet(QStringLiteral("Consulta1")), nullptr);
    const QString text = render(*again.frxRptDesign, QStringLiteral("consulta.pdf"));
    EXPECT_TRUE(text.contains(empresa)) << text.toStdString();
    if (again.frxRptDesign->previewWindow()) {
        again.frxRptDesign->previewWindow()->close();
    }
}

TEST_F(UserReport, CancellingTheDesignerKeepsTheReport) {
    choose(2);
    mouseClick(form->BitBtn5);
    // Taken before the designer opens, for a byte by byte comparison after cancelling. The
    // designer session deletes a memo, adds another and inserts a query, and none of these may
    // reach the form's report.
    const QByteArray before = form->frxRptDesign->saveToByteArray();
    DesignerRunnerOverride designer([](ReportDesigner& d) {
        d.show();
        Band* master =
            d.work().findPage(QStringLiteral("Page1"))->findBand(QStringLiteral("MasterData1"));
        d.select(master, master->findObject(QStringLiteral("MemoDat1")));
        pressKey(d.canvas(), Qt::Key_Delete);
        d.addFieldMemo(QStringLiteral("QryDatos"), QStringLiteral("F05"));
        // A query inserted and cancelled leaves nothing behind.
        mouseClick(d.PnlConsultas->BtnInsertar);
        EXPECT_EQ(d.PnlConsultas->CmbConsulta->currentText(), u"Consulta1");
        mouseClick(d.BtnCancelar);
    });
    mouseClick(form->BitBtnDiseno);
    EXPECT_EQ(form->frxRptDesign->saveToByteArray(), before);
}

} // namespace
} // namespace tarvik::test
