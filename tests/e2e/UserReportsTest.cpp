// Saved user reports run from the log form's tools menu of the shipped module: the
// preview stays with the user, shows the current query's rows, and prints every value on
// the page; a report renamed and accepted with its accelerator keeps the new name.
#include "E2e.h"

#include "platform/report/Report.h"
#include "support/FileReaders.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace tarvik::test::e2e {
namespace {

using namespace report;

constexpr int kColumns = 5;
// Letter paper less 10 mm margins, in report units, as the generated layouts use it.
constexpr double kUsable = 740.40047818;

// A saved report laid out as the report form lays out five fields: the sequence in the
// first column and the file name, which the test fills with TABs, in the other four.
QByteArray plantilla() {
    Report report;
    ReportPage* page = report.addPage(QStringLiteral("Page1"));
    page->setPaperSize(215.9, 279.4);
    page->setMargins(10, 10, 10, 10);
    Band* title = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    title->setHeight(20);
    auto caption = std::make_unique<MemoView>();
    caption->setName(QStringLiteral("MemoTitulo"));
    caption->setGeometry(QRectF(0, 0, 400, 15));
    caption->setText(QStringLiteral("Documentos del log"));
    title->add(std::move(caption));
    Band* rows = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
    rows->setHeight(15.12);
    rows->setStretched(true);
    rows->setDataSetName(QStringLiteral("QryDatos"));
    const double column = kUsable / kColumns;
    for (int i = 0; i < kColumns; ++i) {
        auto value = std::make_unique<MemoView>();
        value->setName(QStringLiteral("MemoDat%1").arg(i + 1));
        value->setGeometry(QRectF(i * column, 0, column, 15.12));
        value->setDataField(QStringLiteral("QryDatos"),
                            i == 0 ? QStringLiteral("RMT_LOGE") : QStringLiteral("NOM_FILE"));
        value->setStretchMode(StretchMode::MaxHeight);
        rows->add(std::move(value));
    }
    return report.saveToByteArray();
}

QToolButton* toolButton(QWidget* window, const QString& text) {
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        if (button->defaultAction() && button->defaultAction()->text() == text) {
            return button;
        }
    }
    ADD_FAILURE() << "no tool button " << text.toStdString();
    return nullptr;
}

// The user saves the preview as PDF from its tool bar, answering the file dialog by
// typing the file's name; the file's path, or empty when it was not written.
QString savePreviewAsPdf(QWidget* preview, const QString& pdf) {
    QTimer answer;
    answer.setInterval(50);
    bool typed = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name =
            dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || !name->isVisible()) {
            return;
        }
        if (!typed) {
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, pdf);
            typed = true;
        } else if (QWidget* completion = QApplication::activePopupWidget()) {
            // The file name completion opened over the dialog: the user dismisses it.
            QTest::keyClick(completion, Qt::Key_Escape);
        } else {
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    answer.start();
    user::click(toolButton(preview, QStringLiteral("Exportar a PDF")));
    answer.stop();
    return QFile::exists(pdf) ? pdf : QString();
}

class UserReports : public LoadedModuleTest {
protected:
    IndependentDb& db() { return s_module->db(); }

    // The saved report, and a query by example that narrows the log to COD_RETO = 0 (the
    // first one also builds the tools menu from the tables).
    void prepare() {
        db().execute(QStringLiteral("DELETE FROM GN_DREPO"));
        // Saved by another program, to the second: no milliseconds in its time stamp.
        db().execute(QStringLiteral("INSERT INTO GN_DREPO (ACT_USUA, ACT_HORA, ACT_ESTA, "
                                    "FOR_DREP, RMT_DREP, NOM_DREP, RUT_DREP, REP_PLAN) VALUES "
                                    "('OTRO', '2026-12-30 10:00:00', 'A', 'QGnRexan', 1, "
                                    "'Documentos', 'PLANTILLA DINAMICA FASTREPORTS', X'") +
                     QString::fromLatin1(plantilla().toHex()) + QStringLiteral("')"));
        db().execute(QStringLiteral("UPDATE GN_REXAN SET NOM_FILE = 'doc' || RMT_LOGE || "
                                    "char(9) || 'tras' || RMT_LOGE"));
        UserAtDialogs user;
        user.at(QStringLiteral("QQBE"), [](QWidget& dialog) {
            typeCondition(dialog, QStringLiteral("COD_RETO"), QStringLiteral("= 0"));
            user::click(find<QAbstractButton>(&dialog, "SpdBttnAceptar"));
        });
        ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(log, "DBQbe1")); }));
    }

    QMenuBar* menuBar() { return find<QMenuBar>(log, "qt_menubar"); }
};

TEST_F(UserReports, MenuRunReportStaysOnScreenWithTheQueryRowsAllOnThePage) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    QStringList expected;
    for (const QStringList& row : db().rows(
             QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_RETO = 0 AND COD_EMPR = ?"),
             {company})) {
        expected << row.first();
    }
    ASSERT_FALSE(expected.isEmpty());
    const QString other = db().scalar(
        QStringLiteral("SELECT MIN(RMT_LOGE) FROM GN_REXAN WHERE COD_RETO <> 0 AND COD_EMPR = ?"),
        {company});

    UserAtDialogs user;
    ASSERT_TRUE(user.run([&] {
        user::chooseMenu(menuBar(), {QStringLiteral("Herramientas"), QStringLiteral("Reportes"),
                                     QStringLiteral("1 Documentos")});
    }));
    // Well after the handler returned, the preview is still there for the user.
    QTest::qWait(300);
    QPointer<QWidget> preview = waitForWindow(QStringLiteral("ReportPreview"), 3000);
    ASSERT_FALSE(preview.isNull());
    QString why;
    EXPECT_TRUE(isShown(preview, &why)) << why.toStdString();
    EXPECT_TRUE(shownTexts(preview).join(u'|').contains(u"Página 1 de"))
        << shownTexts(preview).join(u'|').toStdString();

    // The user saves it as PDF.
    QTemporaryDir dir;
    const QString pdf = savePreviewAsPdf(preview, dir.filePath(QStringLiteral("reporte.pdf")));
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"Documentos del log"));
    const PdfWords words = pdfWords(pdf);
    ASSERT_GT(words.pageWidth, 0);
    for (const QString& number : expected) {
        const QString after = QStringLiteral("tras") + number;
        int seen = 0;
        for (const auto& [word, right] : words.words) {
            if (word == after) {
                ++seen;
                EXPECT_LE(right, words.pageWidth) << after.toStdString();
            }
        }
        EXPECT_EQ(seen, kColumns - 1) << after.toStdString();
    }
    if (!other.isEmpty()) {
        EXPECT_FALSE(text.contains(QStringLiteral("doc") + other + u' '));
    }

    // It goes when the user closes it.
    ASSERT_FALSE(preview.isNull());
    user::click(toolButton(preview, QStringLiteral("Cerrar")));
    EXPECT_TRUE(waitUntil([&] { return preview.isNull() || !preview->isVisible(); }, 3000));
}

TEST_F(UserReports, RenameAcceptedWithTheAcceleratorKeepsTheNewName) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    UserAtDialogs user;
    user.at(QStringLiteral("FrmEditarDRepo"), [](QWidget& edit) {
        auto* list = find<QListWidget>(&edit, "DBGrdDRepo");
        auto* name = find<QLineEdit>(&edit, "DBEdtNomDrep");
        ASSERT_TRUE(list && name);
        user::click(list->viewport(), list->visualItemRect(list->item(0)).center());
        user::click(name);
        name->selectAll();
        user::type(name, QStringLiteral("Ventas del mes"));
        // Alt+A, with the focus still in the name.
        QTest::keyClick(name, Qt::Key_A, Qt::AltModifier);
    });
    user.answerBox(QMessageBox::YesRole);
    ASSERT_TRUE(user.run([&] {
        user::chooseMenu(menuBar(), {QStringLiteral("Herramientas"), QStringLiteral("Reportes"),
                                     QStringLiteral("Editar")});
    }));
    ASSERT_EQ(user.boxTexts().size(), 1);
    EXPECT_TRUE(user.boxTexts()[0].startsWith(
        u"Está Seguro que Desea Cambiar la Información del Reporte Dinámico?."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOM_DREP FROM GN_DREPO WHERE RMT_DREP = 1")),
              u"Ventas del mes");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ACT_ESTA FROM GN_DREPO WHERE RMT_DREP = 1")),
              u"M");
    QMenu* reports = nullptr;
    for (QAction* top : menuBar()->actions()) {
        if (top->menu() && top->text().remove(u'&') == u"Herramientas") {
            for (QAction* entry : top->menu()->actions()) {
                if (entry->menu() && entry->text().remove(u'&') == u"Reportes") {
                    reports = entry->menu();
                }
            }
        }
    }
    ASSERT_NE(reports, nullptr);
    EXPECT_TRUE(menuCaptions(reports).contains(u"1 Ventas del mes"))
        << menuCaptions(reports).join(u'|').toStdString();
}

// A report made in the report form, with a query inserted in its designer from the
// registry (SQL, parameter and field alias typed there), saved to the menu and run
// again: the query's row reaches the page.
TEST_F(UserReports, QueryInsertedInTheDesignerRunsWithTheSavedReport) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    db().execute(QStringLiteral("DELETE FROM GN_DREPO"));
    // The company's initials: short enough for the memo the designer adds.
    const QString sigla =
        db().scalar(QStringLiteral("SELECT INI_EMPR FROM GN_EMPRE WHERE COD_EMPR = 2")).trimmed();
    ASSERT_FALSE(sigla.isEmpty());

    UserAtDialogs user;
    user.at(QStringLiteral("FrmUDRepor"), [](QWidget& form) {
        auto* offered = find<QListWidget>(&form, "QLCDisp");
        ASSERT_TRUE(offered && offered->count() > 0);
        user::click(offered->viewport(), offered->visualItemRect(offered->item(0)).center());
        user::click(find<QAbstractButton>(&form, "SpeedButton1"));
        user::click(find<QAbstractButton>(&form, "BitBtn5"));
        user::click(find<QAbstractButton>(&form, "BitBtnDiseno"));
        user::click(find<QAbstractButton>(&form, "BitBtnGuardar"));
        user::click(find<QAbstractButton>(&form, "BitBtn2"));
    });
    user.at(QStringLiteral("ReportDesigner"), [](QWidget& designer) {
        auto* kind = find<QComboBox>(&designer, "CmbClase");
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->currentText(), u"Norvexa FrxDataset");
        user::click(find<QAbstractButton>(&designer, "BtnInsertarConsulta"));
        EXPECT_EQ(find<QComboBox>(&designer, "CmbConsulta")->currentText(), u"Consulta1");
        EXPECT_FALSE(find<QLabel>(&designer, "LblBaseDatos")->text().isEmpty());
        auto* sql = find<QPlainTextEdit>(&designer, "EdtSQL");
        user::click(sql);
        user::type(sql, QStringLiteral("SELECT INI_EMPR FROM GN_EMPRE WHERE COD_EMPR = :EMP"));
        user::click(find<QAbstractButton>(&designer, "BtnAplicarConsulta"));
        auto* params = find<QTableWidget>(&designer, "TblParametros");
        ASSERT_TRUE(params && params->rowCount() == 1);
        for (const auto& [column, text] : {std::pair{1, u"integer"_qs}, std::pair{3, u"2"_qs}}) {
            user::doubleClick(params->viewport(),
                              params->visualItemRect(params->item(0, column)).center());
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr) << "no cell editor opened";
            editor->selectAll();
            user::type(editor, text);
            user::press(editor, Qt::Key_Return);
        }
        auto* alias = find<QPlainTextEdit>(&designer, "EdtAlias");
        user::click(alias);
        user::type(alias, QStringLiteral("INI_EMPR=Sigla"));
        user::click(find<QAbstractButton>(&designer, "BtnAplicarConsulta"));
        EXPECT_EQ(find<QLabel>(&designer, "LblEstadoConsulta")->text(), u"Campos: Sigla");
        auto* fields = find<QComboBox>(&designer, "CmbCampo");
        // The query's field is the last one offered: End chooses it from the keyboard.
        ASSERT_EQ(fields->findText(u"Consulta1.Sigla"_qs), fields->count() - 1);
        user::press(fields, Qt::Key_End);
        EXPECT_EQ(fields->currentText(), u"Consulta1.Sigla");
        user::click(find<QAbstractButton>(&designer, "BtnAgregarCampo"));
        user::click(find<QAbstractButton>(&designer, "BtnAceptar"));
    });
    user.answerBox(QMessageBox::YesRole); // "Desea Guardar Este Diseño de Reporte?"
    ASSERT_TRUE(user.run([&] {
        user::chooseMenu(menuBar(), {QStringLiteral("Herramientas"), QStringLiteral("Reportes"),
                                     QStringLiteral("Insertar")});
    }));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT REP_PLAN FROM GN_DREPO WHERE RMT_DREP = 1"))
                    .contains(u"TNxFrxDataSet"));

    ASSERT_TRUE(user.run([&] {
        user::chooseMenu(menuBar(), {QStringLiteral("Herramientas"), QStringLiteral("Reportes"),
                                     QStringLiteral("1 Reporte Dinámico 1")});
    }));
    QPointer<QWidget> preview = waitForWindow(QStringLiteral("ReportPreview"), 3000);
    ASSERT_FALSE(preview.isNull());
    QTemporaryDir dir;
    const QString pdf = savePreviewAsPdf(preview, dir.filePath(QStringLiteral("consulta.pdf")));
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdfText(pdf).contains(sigla)) << pdfText(pdf).toStdString();
    user::click(toolButton(preview, QStringLiteral("Cerrar")));
}

} // namespace
} // namespace tarvik::test::e2e
