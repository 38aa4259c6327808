// The log form uses the master form's exports unchanged: its own query, its own labels.
#include "LogFormFixture.h"

#include "../../output/ExportSupport.h"
#include "controls/CodeLists.h"
#include "framework/dialogs/ModalForm.h"
#include "output/ExcelExport.h"
#include "output/FrmExcelex.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SpeedButton.h"
#include "support/MouseClick.h"

#include <QApplication>
#include <QPushButton>

namespace tarvik::test {
namespace {

TEST_F(LogFormTest, ExcelButtonExportsTheQueriedLogWithTheFormsLabels) {
    TFrmGnRexan& f = start();
    f.DBQbe1->Qquery(QString());
    SClientDataSet& log = *dataModule->SClntDtStGnRexan;
    // An empty log would let the row loop below pass without comparing anything.
    ASSERT_GT(log.RecordCount(), 0);
    ScopedEnv program{"TARVIK_SPREADSHEET_APP", "hoja-de-calculo"};
    const QString workbook = dir.filePath(QStringLiteral("log.xlsx"));
    QStringList offered;
    // The override must be in place before the export button is clicked: the runner acts on the
    // dialog in place of a user. The cast relies on the export dialog being the modal form that
    // the click opens.
    ModalRunnerOverride runner([&](TForm& form) {
        auto& dialog = static_cast<TFrmExcelex&>(form);
        // Read before the click that associates the fields, so it holds the list as first offered.
        // That order is later used to find a field's column.
        offered = dialog.LstCdgDatos->Codigos().lines();
        mouseClickMiddle(dialog.SpdBttnAsociaTodo);
        dialog.scExcelExport1->setFileName(workbook);
        mouseClickMiddle(dialog.BitBtn1);
    });
    mouseClickMiddle(f.SpExportaExcel);

    ASSERT_FALSE(offered.isEmpty());
    const auto cells = readWorkbook(workbook);
    const QString sheet = QStringLiteral("TarviK - ") + log.objectName() + u'!';
    const int rmtColumn = int(offered.indexOf(QStringLiteral("RMT_LOGE")));
    ASSERT_GE(rmtColumn, 0);
    // List positions start at 0 and sheet columns at 1, so the first field lands in column A.
    // 16384 is the number of columns an xlsx sheet can have.
    const QString letter = TscExcelExport::ColumnToLetters(rmtColumn + 1, 16384);
    EXPECT_EQ(cells.at(sheet + letter + u'1').value,
              log.FieldByName(QStringLiteral("RMT_LOGE"))->DisplayLabel());
    // Row 1 holds the labels, so records start at row 2. After the loop, row points just below the
    // last record, and the final check shows that nothing was written there.
    int row = 2;
    for (log.First(); !log.Eof(); log.Next(), ++row) {
        EXPECT_EQ(cells.at(sheet + letter + QString::number(row)).value,
                  log.FieldByName(QStringLiteral("RMT_LOGE"))->AsString());
    }
    EXPECT_EQ(cells.count(sheet + letter + QString::number(row)), 0u);
}

TEST_F(LogFormTest, TextMenuWritesOneLinePerLogRecord) {
    TFrmGnRexan& f = start();
    f.DBQbe1->Qquery(QString());
    SClientDataSet& log = *dataModule->SClntDtStGnRexan;
    const QString text = dir.filePath(QStringLiteral("log.txt"));
    // The answer is queued before the click, because the menu action asks for the file name while
    // it runs.
    dialogs << DialogAnswer::file(text);
    f.Texto1->Click();
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first three bytes, the length of a UTF-8 byte order mark, are skipped before decoding.
    const QStringList lines =
        QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"));
    // The last record also ends in a line break, so splitting gives one extra, empty piece: 5
    // records make 6. The loop below leaves that piece out and the final check confirms it is
    // empty.
    ASSERT_EQ(lines.size(), log.RecordCount() + 1);
    // An equal number of tabs means an equal number of columns; a tab or line break inside a value
    // would upset this or the line count.
    const qsizetype tabs = lines.first().count(u'\t');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].count(u'\t'), tabs) << "line " << i + 1;
    }
    EXPECT_TRUE(lines.last().isEmpty());
}

} // namespace
} // namespace tarvik::test
