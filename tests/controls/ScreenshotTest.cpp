/*
 * Builds a form in memory, fills a client dataset with twelve rows, links a navigator, a grid and
 * an edit to it through one data source, and saves the painted form as a PNG. The checks cover
 * only the size of the picture and that the file can be written and read back, so a wrong colour
 * or an overlapping control does not fail the test. The dataset must have its columns and rows
 * before the controls are painted, because the picture is taken once, right after the form is
 * shown.
 */
#include "controls/CodeLists.h"
#include "controls/QNavegador.h"
#include "controls/TarvikDBgrid.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// Renders a small form with the controls to a picture kept next to the test's other
// temporary files, for a person to look at.
TEST(ScreenshotTest, SmallFormWithTheControls) {
    TForm form;
    form.setCaption(QStringLiteral("Log Interface Documental"));
    form.resize(640, 420);
    auto* cds = new TClientDataSet(&form);
    cds->FieldDefs().Add(QStringLiteral("RMT_LOGE"), TFieldType::ftInteger);
    cds->FieldDefs().Add(QStringLiteral("NOM_FILE"), TFieldType::ftString, 100);
    cds->FieldDefs().Add(QStringLiteral("EXP_DOCU"), TFieldType::ftString, 20);
    // CreateDataSet comes after the three definitions because it turns them into the columns that
    // the loop addresses by position: 0 is RMT_LOGE, 1 NOM_FILE and 2 EXP_DOCU.
    cds->CreateDataSet();
    for (int i = 1; i <= 12; ++i) {
        cds->Append();
        cds->Fields()[0]->setAsInteger(i);
        cds->Fields()[1]->setAsString(QStringLiteral("documento%1.pdf").arg(i));
        // The number is padded with zeros to four digits, so row 3 gets EXP-0003.
        cds->Fields()[2]->setAsString(QStringLiteral("EXP-%1").arg(i, 4, 10, QLatin1Char('0')));
        cds->Post();
    }
    // The loop leaves the cursor on the last row posted; this moves it away from both ends of the
    // set.
    cds->setRecNo(3);
    auto* source = new TDataSource(&form);
    source->setDataSet(cds);

    auto* navigator = new TQNavegador(&form);
    // Nine buttons of 24 pixels make 216, so the navigator ends at x = 224, clear of the combo at
    // 240.
    navigator->setGeometry(8, 8, 24 * 9, 28);
    navigator->setVisibleButtons(
        {TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext, TNavigateBtn::nbLast,
         TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
         TNavigateBtn::nbCancel});
    navigator->setDataSource(source);
    auto* companies = new TQsCmbCodigo(&form);
    companies->setGeometry(240, 8, 180, 26);
    companies->Items().Assign(QStringList{QStringLiteral("Velmira S.A.")});
    companies->Codigos().Assign(QStringList{QStringLiteral("1")});
    companies->setItemIndex(0);
    auto* preview = new TSpeedButton(&form);
    preview->setCaption(QStringLiteral("Visualizar"));
    preview->setGeometry(430, 8, 90, 26);

    auto* grid = new TTarvikDBgrid(&form);
    grid->setGeometry(8, 42, 624, 200);
    grid->setDataSource(source);

    auto* group = new TGroupBox(&form);
    group->setCaption(QStringLiteral("Información Zelna"));
    group->setGeometry(8, 248, 400, 110);
    auto* label = new TLabel(group);
    label->setCaption(QStringLiteral("Expediente"));
    label->setGeometry(10, 24, 100, 20);
    auto* edit = new TDBEdit(group);
    edit->setGeometry(120, 22, 200, 24);
    edit->setBiDiMode(TBiDiMode::bdRightToLeft);
    edit->setDataSource(source);
    edit->setDataField(QStringLiteral("EXP_DOCU"));
    label->setFocusControl(edit);

    auto* engine = new TPanel(&form);
    engine->setGeometry(0, 392, 640, 28);
    engine->setColor(clGreen);
    engine->setFontColor(clWhite);
    engine->setCaption(QStringLiteral("    Motor :PG  Base :demo  Servidor : localhost"));

    form.show();
    const QImage image = form.grab().toImage();
    // The grabbed image counts device pixels: at a ratio of 2 the form gives 1280 by 840.
    ASSERT_EQ(image.size(), QSize(640, 420) * form.devicePixelRatio());
    const QString path = QDir(QString::fromStdString(::testing::TempDir()))
                             .filePath(QStringLiteral("controls-form.png"));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    EXPECT_FALSE(QImage(path).isNull());
    std::printf("screenshot: %s\n", qPrintable(path));
}

} // namespace
} // namespace tarvik
