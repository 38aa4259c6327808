// An amount in words in a user report, as a user makes it: the user-report form of the log
// form, a memo given ValorEscrito in the report designer, the preview saved as PDF. Amounts
// with more digits than a double keeps come out with their cents.
#include "E2e.h"

#include "support/FileReaders.h"

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolBar>

namespace tarvik::test::e2e {
namespace {

// Drives the report form, its designer, the preview and the file dialog in one pass, then reads
// the words back from the PDF. The dialog steps are queued on one UserAtDialogs before the click
// that opens the form, in the order the windows need the user; a window needed again later gets a
// further step. The PDF is the only thing judged for the amounts.
TEST(ValorEscrito, TheWordsOfLargeAmountsKeepTheirCents) {
    ShippedModule module({.rows = 30, .services = false});
    TARVIK_SKIP_WITHOUT(module);
    ASSERT_TRUE(module.load());
    QWidget* log = module.logForm();
    const QString company = selectedCompany(module, log);
    const QString row = module.db().scalar(
        QStringLiteral("SELECT MIN(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR = ?"), {company});
    // Narrowed to one record number, so the report's band prints for that row and the amounts can
    // be counted below.
    ASSERT_TRUE(queryByExample(log, {{QStringLiteral("RMT_LOGE"), QStringLiteral("= ") + row}}));

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("valores.pdf"));
    UserAtDialogs user(60000);
    user.at(QStringLiteral("FrmUDRepor"), [](QWidget& form) {
        auto* fields = find<QListWidget>(&form, "QLCDisp");
        // Leaves before item(0), which is null on an empty list, would be dereferenced.
        if (!fields || fields->count() == 0) {
            ADD_FAILURE() << "no field to choose";
            return;
        }
        user::click(fields->viewport(), fields->visualItemRect(fields->item(0)).center());
        user::click(find<QAbstractButton>(&form, "SpeedButton1"));
        user::click(find<QAbstractButton>(&form, "BitBtn5"));
        user::click(find<QAbstractButton>(&form, "BitBtnDiseno"));
    });
    user.at(QStringLiteral("ReportDesigner"), [](QWidget& designer) {
        user::click(find<QAbstractButton>(&designer, "BtnAgregarCampo"));
        auto* text = find<QPlainTextEdit>(&designer, "EdtTexto");
        user::click(text);
        // Selects the memo's initial text so that typing replaces it instead of adding to it.
        user::press(text, Qt::Key_A, Qt::ControlModifier);
        // A double near the first amount moves in steps of 1/64, so .99 would become .984375 and
        // read as 98 cents; near the second the step is 1/8, and .99 would round up to the next
        // whole peso.
        user::type(text, QStringLiteral("[ValorEscrito(99999999999999.99)] / "
                                        "[ValorEscrito(999999999999999.99)]"));
        // Room for the words: a taller band, and the memo made wider and taller with the
        // keys (Ctrl+Shift+arrow: ten points a press).
        auto* bandHeight = find<QDoubleSpinBox>(&designer, "SpnAlturaBanda");
        user::click(bandHeight);
        user::press(bandHeight, Qt::Key_A, Qt::ControlModifier);
        user::type(bandHeight, QStringLiteral("90"));
        auto* canvas = find<QWidget>(&designer, "DesignCanvas");
        // Sixty presses widen the memo by 600 points; the six below add 60 to its height.
        for (int i = 0; i < 60; ++i) {
            user::press(canvas, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        }
        for (int i = 0; i < 6; ++i) {
            user::press(canvas, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        }
        user::click(find<QAbstractButton>(&designer, "BtnAceptar"));
    });
    user.at(QStringLiteral("FrmUDRepor"),
            [](QWidget& form) { user::click(find<QAbstractButton>(&form, "BitBtnPreview")); });
    user.at(QStringLiteral("ReportPreview"), [](QWidget& preview) {
        EXPECT_TRUE(isShown(&preview));
        user::click(toolBarButton(&preview, "actExportPdf"));
    });
    // `pdf` is captured by reference: it must outlive the run that calls this step.
    user.at(QStringLiteral("QFileDialog"), [&](QWidget& dialog) { saveAs(dialog, pdf); });
    user.at(QStringLiteral("ReportPreview"),
            [](QWidget& preview) { user::click(toolBarButton(&preview, "actClose")); });
    user.at(QStringLiteral("FrmUDRepor"),
            [](QWidget& form) { user::click(find<QAbstractButton>(&form, "BitBtn2")); });
    ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(log, "SpdBttnReportes")); }));
    ASSERT_TRUE(QFileInfo::exists(pdf));

    // Collapses the line breaks of wrapped words into single spaces, so a phrase matches across
    // lines.
    const QString text = pdfText(pdf, false).simplified();
    // Spanish billón is 10^12: 99,999,999,999,999 reads as 99 billones, then 999,999 millones.
    EXPECT_TRUE(text.contains(QStringLiteral("NOVENTA Y NUEVE BILLONES NOVECIENTOS NOVENTA Y NUEVE "
                                             "MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("NOVECIENTOS NOVENTA Y NUEVE BILLONES")))
        << text.toStdString();
    // One ending for each of the two amounts.
    EXPECT_EQ(text.count(QStringLiteral("PESOS CON NOVENTA Y NUEVE CENTAVOS")), 2)
        << text.toStdString();
    // What the first amount would say after passing through a double.
    EXPECT_FALSE(text.contains(QStringLiteral("NOVENTA Y OCHO CENTAVOS"))) << text.toStdString();
}

} // namespace
} // namespace tarvik::test::e2e
