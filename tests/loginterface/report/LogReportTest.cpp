/*
 * Runs the log report through its preview, exports it to PDF and DOCX and reads the files back
 * with outside programs, so the check does not lean on the code that wrote them. LogReportTest
 * prepares known rows, a chosen company and a fixed clock, and its tests then search the extracted
 * text for them. Further down, tests without a server cover the report's variables, page design
 * and date patterns. ReportDBDataSetTest covers the adapter that walks a dataset for the report
 * and must give the cursor back. MenuTest replaces modal dialogs with a recorder to see what the
 * master form's menus open.
 */
#include "../logform/LogFormFixture.h"

#include "controls/TarvikDBgrid.h"
#include "framework/dialogs/DlgDependInfo.h"
#include "framework/dialogs/DlgZentflags.h"
#include "framework/dialogs/FrmGnAcerc.h"
#include "framework/dialogs/ModalForm.h"
#include "loginterface/logform/LogReport.h"
#include "output/ReportDBDataSet.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/ProductFolder.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace tarvik::test {
namespace {

// What an independent reader finds in a file we wrote.
QString run(const QString& program, const QStringList& arguments) {
    // Needs pdftotext, pdfinfo and unzip on the path of the machine that runs the tests. The
    // helper returns a value, so it can only use EXPECT: a failed program marks the test as
    // failed, but the caller goes on with whatever was printed.
    QProcess process;
    process.start(program, arguments);
    // With -1 there is no time limit, so a slow machine does not cause a failure, but a program
    // that hangs would hang the test.
    EXPECT_TRUE(process.waitForFinished(-1)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Page 0 means the whole document. For page 3 the arguments are -enc UTF-8 -f 3 -l 3, the path,
// and "-", which sends the text to standard output where run() picks it up.
QString pdfText(const QString& path, int page = 0) {
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0) {
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    }
    // Ligatures ("fi") come back as their compatibility letters.
    return run(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"))
        .normalized(QString::NormalizationForm_KC);
}

// Takes the number from pdfinfo's "Pages:" line. Without such a line the result is -1, which
// matches no real page count, so the comparison in the caller fails.
int pdfPages(const QString& path) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(run(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Draws a small one-colour picture and returns its BMP bytes as hex digits for an SQL blob
// literal. A BMP starts with the letters "BM", so the text starts with "424d".
QString hexBitmap() {
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return QString::fromLatin1(bytes.toHex());
}

// Day and month differ and both have one digit, so a swapped order or a missing zero shows:
// 05/03/2024 in one pattern, 5/3/24 in another.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));

// Gives the report a log whose texts are all predictable. Tests normally begin with
// startWithRows(); one that needs other rows calls prepareRows() and start() itself.
class LogReportTest : public LogFormTest {
protected:
    // Enough rows to fill more than one page, which the first test asks for, and few enough to
    // look for each of them in the text.
    static constexpr int kRows = 14;

    // The first rows of the demo log, each with its own file name, and a logo for
    // every company.
    void prepareRows() {
        // Works because the demo log's keys run from 1, so the rows that stay have the keys 1 to
        // 14 and the loops can count through them.
        sql(QStringLiteral("DELETE FROM GN_REXAN WHERE RMT_LOGE > %1").arg(kRows));
        // The key becomes part of both texts: row 3 gets "archivo-3.pdf" and "Mensaje del registro
        // 3", so each row can be recognised in the output.
        sql(QStringLiteral("UPDATE GN_REXAN SET NOM_FILE = 'archivo-' || RMT_LOGE || '.pdf', "
                           "MEN_RETO = 'Mensaje del registro ' || RMT_LOGE"));
        sql(QStringLiteral("UPDATE GN_EMPRE SET BMP_REPO = X'%1'").arg(hexBitmap()));
    }

    // The order matters: the rows are changed before the session starts, the company is chosen
    // next, and the log is then reopened in key order. After that, record number and RMT_LOGE are
    // the same number. The session itself starts with company 1, so company 2 shows that the
    // selection counts.
    TFrmGnRexan& startWithRows() {
        prepareRows();
        TFrmGnRexan& f = start();
        selectCompany(QStringLiteral("2"));
        SClientDataSet& log = *dataModule->SClntDtStGnRexan;
        log.Close();
        log.SetCommandText(logQueryText() + QStringLiteral(" ORDER BY RMT_LOGE"));
        log.Open();
        EXPECT_EQ(log.RecordCount(), kRows);
        // The report prints date and time on every page. A fixed clock makes "Fecha: 05/03/2024"
        // and "Hora: 14:07:09" exact.
        dataModule->frxRptGnRexan->setClock([] { return kMoment; });
        return f;
    }

    // May be null as long as no preview has been opened, which is why the tests check it after the
    // click.
    report::ReportPreview* preview() const { return dataModule->frxRptGnRexan->previewWindow(); }

    // Looks a row up by key instead of relying on the cursor. A row that is not found gives an
    // empty string. QString::count() finds that at every position, so the callers' check for
    // exactly one match would still fail.
    QString guid(int rmtLoge) {
        SClientDataSet& log = *dataModule->SClntDtStGnRexan;
        const QVariant v =
            log.Lookup(QStringLiteral("RMT_LOGE"), rmtLoge, QStringLiteral("ADJ_GUID"));
        return v.toString();
    }
};

TEST_F(LogReportTest, PreviewIsTitledWithTheApplicationAndWritesEveryTextToPdf) {
    TFrmGnRexan& f = startWithRows();
    SClientDataSet& log = *dataModule->SClntDtStGnRexan;
    // Neither the first row nor the last, so a cursor left at either end of the walk cannot pass
    // for one put back.
    log.setRecNo(5);
    f.spbPreview->Click();
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->windowTitle(), Application::instance().Title());
    EXPECT_EQ(preview()->windowTitle(), u"Log Interface Documental Velmira/Zelna");
    EXPECT_FALSE(preview()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(preview()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The report read every row and left the user on his.
    EXPECT_EQ(log.RecNo(), 5);
    EXPECT_FALSE(dataModule->frxDBDGnRexan->isWalking());

    const QString path = dir.filePath(QStringLiteral("log.pdf"));
    preview()->exportToPdf(path);
    const int pages = pdfPages(path);
    ASSERT_EQ(pages, preview()->pageCount());
    // Two pages at least, so the loop over the pages also sees one on which the fixed texts are
    // repeated.
    ASSERT_GE(pages, 2);

    const QString all = pdfText(path);
    EXPECT_EQ(all.count(QStringLiteral("Secuencial Transacción :")), kRows);
    EXPECT_EQ(all.count(QStringLiteral("Información Zelna :")), kRows);
    for (int row = 1; row <= kRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(all.count(guid(row)), 1);
        // The ending after the number keeps rows apart: "archivo-1.pdf" is not found inside
        // "archivo-11.pdf".
        EXPECT_EQ(all.count(QStringLiteral("archivo-%1.pdf").arg(row)), 1);
        // Here the line break does the same job: without it, row 1 would also be found in
        // "registro 14".
        EXPECT_TRUE(all.contains(QStringLiteral("Mensaje del registro %1\n").arg(row)));
    }
    for (const char* text : {"Retorno Transacción :", "Usuario :", "Identificador :", "Radicado :",
                             "Expediente :", "Dependencia :", "Serie :", "SubSerie :", "Tipo :",
                             "Continente :", "Pais :", "División :"}) {
        SCOPED_TRACE(text);
        // A lower bound, since captions can contain each other: "SubSerie :" also counts as "Serie
        // :", which gives 28 matches for 14 rows.
        EXPECT_GE(all.count(QString::fromUtf8(text)), kRows);
    }
    // This caption stands twice in every row's block, so at least 28 are expected.
    EXPECT_GE(all.count(QStringLiteral("División :")), 2 * kRows);

    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        // Each page is extracted by itself, because a text missing from one page would go
        // unnoticed in the whole document.
        const QString text = pdfText(path, page);
        for (const char* fixed :
             {"Norvexa Ingeniería Ltda.", "NIT: 800987654", "Generales - Gestión Documental",
              "Log Interface Documental Velmira/Zelna", "Fecha: 05/03/2024", "Hora: 14:07:09",
              "TarviK: QGnRexan", "Usuario: TARVIK", "Tarvik by Velmira", "Norvexa"}) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(fixed))) << fixed;
        }
        // The line break stops "Página: 1" from matching page 10 and above, and the count makes
        // sure there is only one page number per page.
        EXPECT_TRUE(text.contains(QStringLiteral("Página: %1\n").arg(page)));
        EXPECT_EQ(text.count(QStringLiteral("Página:")), 1);
    }
    const auto& first = dataModule->frxRptGnRexan->preparedReport().pages.front();
    // Prepared items are a variant of several kinds. get_if gives null for those that are not
    // pictures, so they are skipped, and a picture without an image does not count as the logo.
    const bool logo = std::any_of(first.items.begin(), first.items.end(), [](const auto& item) {
        const auto* picture = std::get_if<report::PreparedPicture>(&item);
        return picture && !picture->image.isNull();
    });
    EXPECT_TRUE(logo);
}

TEST_F(LogReportTest, MessageTallerThanAPageGoesOnOverThePagesAndKeepsItsZelnaBlock) {
    // Runs before the update of row 3, because prepareRows() gives every row a new message and
    // would wipe out the long one.
    prepareRows();
    // Row 3's message: 150 numbered lines, more than a Letter page holds.
    QStringList lines;
    for (int i = 1; i <= 150; ++i) {
        lines << QStringLiteral("renglon %1 del mensaje").arg(i);
    }
    // The number in RAD_DOCU serves as a marker: finding it in the text tells where the block of
    // row 3 begins to show its data.
    sql(QStringLiteral("UPDATE GN_REXAN SET MEN_RETO = '%1', RAD_DOCU = 987654321 "
                       "WHERE RMT_LOGE = 3")
            .arg(lines.join(u'\n')));
    start();
    selectCompany(QStringLiteral("2"));
    SClientDataSet& log = *dataModule->SClntDtStGnRexan;
    log.Close();
    // Stops at row 4, so exactly one row follows the long one and shows that printing goes on
    // normally after it.
    log.SetCommandText(logQueryText() + QStringLiteral(" WHERE RMT_LOGE <= 4 ORDER BY RMT_LOGE"));
    log.Open();
    ASSERT_EQ(log.RecordCount(), 4);
    form->spbPreviewClick();
    ASSERT_NE(preview(), nullptr);
    const QString path = dir.filePath(QStringLiteral("largo.pdf"));
    preview()->exportToPdf(path);
    ASSERT_GE(pdfPages(path), 3);

    const QString all = pdfText(path);
    // Position of the last line found. Each search starts there, so the lines have to appear in
    // order, across page breaks too; a line that is missing or out of place ends the test with its
    // text.
    qsizetype at = 0;
    for (const QString& line : lines) {
        const qsizetype found = all.indexOf(line + u'\n', at);
        ASSERT_GE(found, 0) << "lost: " << line.toStdString();
        at = found;
    }
    // The row's Zelna block comes after the message's last line, and the next row too.
    EXPECT_GT(all.indexOf(QStringLiteral("987654321"), at), at);
    EXPECT_EQ(all.count(QStringLiteral("Información Zelna :")), 4);
    EXPECT_GT(all.indexOf(QStringLiteral("Mensaje del registro 4"), at), at);
}

TEST_F(LogReportTest, DocxCarriesTheSamePages) {
    TFrmGnRexan& f = startWithRows();
    f.spbPreviewClick();
    ASSERT_NE(preview(), nullptr);
    const QString path = dir.filePath(QStringLiteral("log.docx"));
    preview()->exportToDocx(path);
    // A .docx is a zip archive, and unzip -p prints one part of it without writing files. The
    // search runs over the raw XML, so it only succeeds if a caption is stored in one piece and
    // not split over several runs.
    const QString document = run(QStringLiteral("unzip"),
                                 {QStringLiteral("-p"), path, QStringLiteral("word/document.xml")});
    EXPECT_EQ(document.count(QStringLiteral("Secuencial Transacción :")), kRows);
    for (int row = 1; row <= kRows; ++row) {
        EXPECT_EQ(document.count(guid(row)), 1) << row;
    }
    EXPECT_TRUE(document.contains(QStringLiteral("Norvexa Ingeniería Ltda.")));
    // The number of the last page must be there, so the document reaches as far as the preview
    // does.
    EXPECT_TRUE(document.contains(QStringLiteral("Página: %1").arg(preview()->pageCount())));
}

TEST_F(LogReportTest, PreviewAsksThroughTheDialogServiceAndPrinterHook) {
    TFrmGnRexan& f = startWithRows();
    int printerAsked = 0;
    // Stands in for the printer dialog. Returning false means the user cancelled; the counter
    // shows that print() asked once.
    dataModule->PrinterSetupDialog = [&](QPrinter&) {
        ++printerAsked;
        return false;
    };
    // The menu item is a second way to the same preview, next to the button the other tests use.
    f.Imprimir3->Click();
    ASSERT_NE(preview(), nullptr);
    const QString path = dir.filePath(QStringLiteral("guardado.pdf"));
    // The answers are used up in the order they are queued: the path goes to exportPdf() and the
    // cancel to exportDocx(). An export added in between would take the wrong answer.
    dialogs << DialogAnswer::file(path) << DialogAnswer::cancel(DialogKind::OpenFile);
    preview()->exportPdf();
    EXPECT_EQ(pdfPages(path), preview()->pageCount());
    preview()->exportDocx();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("guardado.docx"))));
    preview()->print();
    EXPECT_EQ(printerAsked, 1);

    // A file that cannot be written is told to the user.
    dialogs << DialogAnswer::file(dir.filePath(QStringLiteral("no/existe/x.pdf")))
            << DialogAnswer::press(DialogButton::OK);
    preview()->exportPdf();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().back().startsWith(QStringLiteral("No fue posible escribir el archivo")))
        << messages().back().toStdString();
}

TEST_F(LogReportTest, CompanyIsTheOneSelectedWhenTheReportRuns) {
    TFrmGnRexan& f = startWithRows();
    EXPECT_EQ(dataModule->FSmCodEmpr, qint16(1)); // the session's first company
    // The module still has company 1 although 2 is selected. Running the report is what brings the
    // selection over, so the value is asked for only afterwards.
    f.spbPreviewClick();
    QVariant value;
    // The handler returns its answer through the second argument. The same variable is used again
    // below, so 3 has to replace the 2 from this call.
    dataModule->frxRptGnRexanGetValue(QStringLiteral("gSmCodEmpr"), value);
    EXPECT_EQ(value.toInt(), 2);

    selectCompany(QStringLiteral("3"));
    SClientDataSet& log = *dataModule->SClntDtStGnRexan;
    // The log is reopened after the change of company. No sort order is needed, since only the
    // company's data on page 1 is looked at.
    log.Close();
    log.SetCommandText(logQueryText());
    log.Open();
    f.spbPreviewClick();
    dataModule->frxRptGnRexanGetValue(QStringLiteral("gSmCodEmpr"), value);
    EXPECT_EQ(value.toInt(), 3);
    const QString path = dir.filePath(QStringLiteral("andina.pdf"));
    preview()->exportToPdf(path);
    const QString text = pdfText(path, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Comercializadora Andina del Pacífico S.A.")));
    EXPECT_TRUE(text.contains(QStringLiteral("NIT: 890555111")));
}

TEST_F(LogReportTest, DateFollowsTheSessionShortDateFormat) {
    TFrmGnRexan& f = startWithRows();
    // A slash in the pattern is a placeholder for DateSeparator and not a literal character:
    // "yyyy/mm/dd" with "-" prints 2024-03-05. Both are changed before the report runs.
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    FormatSettings().DateSeparator = u'-';
    f.spbPreviewClick();
    const QString path = dir.filePath(QStringLiteral("fecha.pdf"));
    preview()->exportToPdf(path);
    EXPECT_TRUE(pdfText(path, 1).contains(QStringLiteral("Fecha: 2024-03-05")));
}

// ---- without a server ---------------------------------------------------------

TEST(LogReportValues, HandlerAnswersByCaseSensitiveSubstring) {
    ScopedFormatSettings formats;
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    TDtmGnRexan module;
    module.FStCodUsua = QStringLiteral("DIGITA");
    module.FSmCodEmpr = 7;
    // Passed in as the starting value. If the handler does not know a name, it must leave this
    // text in place and not clear it.
    const QVariant untouched = QStringLiteral("sin cambio");
    struct Case {
        const char* name;
        QVariant expected;
    };
    const Case cases[] = {
        {"gSmCodEmpr", QVariant::fromValue<qint16>(7)},
        {"<<gSmCodEmpr>>", QVariant::fromValue<qint16>(7)},
        {"gStNomProg", QStringLiteral("QGnRexan")},
        {"x.gStNomProg.y", QStringLiteral("QGnRexan")},
        {"gStCodUsua", QStringLiteral("DIGITA")},
        {"ZZgStCodUsuaZZ", QStringLiteral("DIGITA")},
        {"gStDateFormat", QStringLiteral("dd/mm/yyyy")},
        {"1gStDateFormat2", QStringLiteral("dd/mm/yyyy")},
        {"gstcodusua", untouched},
        {"GSMCODEMPR", untouched},
        {"gStTitulo", untouched},
        {"", untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for every case; otherwise an unanswered name would still carry the answer of
        // the case before it.
        QVariant value = untouched;
        module.frxRptGnRexanGetValue(QString::fromLatin1(c.name), value);
        EXPECT_EQ(value, c.expected);
        // Compared separately because QVariant treats equal numbers of different types as equal: a
        // company code returned as int 7 would pass the check above but not this one.
        EXPECT_EQ(value.metaType(), c.expected.metaType());
    }
}

TEST(LogReportDesign, LetterPaperTenMillimetreMarginsAndItsVariables) {
    TDtmGnRexan module;
    const report::Report& report = *module.frxRptGnRexan;
    ASSERT_EQ(report.pages().size(), 1u);
    const report::ReportPage& page = *report.pages().front();
    // Letter paper, 8.5 by 11 inches. With the 10 mm margins checked below, 195.9 mm remain for
    // the objects across.
    EXPECT_DOUBLE_EQ(page.paperWidthMm(), 215.9);
    EXPECT_DOUBLE_EQ(page.paperHeightMm(), 279.4);
    EXPECT_EQ(page.orientation(), report::Orientation::Portrait);
    for (double margin :
         {page.leftMarginMm(), page.topMarginMm(), page.rightMarginMm(), page.bottomMarginMm()}) {
        EXPECT_DOUBLE_EQ(margin, 10);
    }
    EXPECT_FALSE(report.previewAllowEdit());
    ASSERT_NE(report.findDataSet(QStringLiteral("frxDBDGnRexan")), nullptr);
    ASSERT_NE(report.findDataSet(QStringLiteral("QryGnEmpre")), nullptr);
    // The blank at the front belongs to the category's name and is compared with it.
    EXPECT_EQ(report.findVariable(QStringLiteral("gStCodUsua"))->category, u" Globales");
    EXPECT_EQ(report.findVariable(QStringLiteral("gStDateFormat"))->category, u" Globales");
    EXPECT_EQ(report.findVariable(QStringLiteral("gStNomProg"))->category, u" Globales");
    EXPECT_EQ(report.findVariable(QStringLiteral("gSmCodEmpr"))->category, u" Reporte");
    // Every object stays inside the printable width.
    for (const auto& band : page.bands()) {
        for (const auto& object : band->objects()) {
            // The small allowance covers rounding in the coordinates and is not meant as room for
            // wider objects.
            EXPECT_LE(object->geometry().right(), page.usableWidth() + 0.01)
                << object->name().toStdString();
        }
    }
    // A saved template brings the same report back.
    report::Report copy;
    copy.loadFromByteArray(report.saveToByteArray());
    EXPECT_EQ(copy.saveToByteArray(), report.saveToByteArray());
}

TEST(LogReportDesign, ShortDatePatternsInQtForm) {
    struct Case {
        const char* pattern;
        char16_t separator;
        const char* shown;
    };
    // Each entry covers one rule. The slash becomes the separator, while a dot stays as it is.
    // Capitals mean the same as small letters, and quoted text is kept. The m stands for the
    // month, although Qt reads a small m as minutes. "ddd" is the short weekday, "mar" for martes,
    // as 5 March 2024 was a Tuesday.
    const Case cases[] = {
        {"dd/mm/yyyy", u'/', "05/03/2024"}, {"d/m/yy", u'/', "5/3/24"},
        {"mm/dd/yyyy", u'-', "03-05-2024"}, {"DD.MM.YYYY", u'/', "05.03.2024"},
        {"yyyy'año'mm", u'/', "2024año03"}, {"ddd d", u'/', "mar 5"},
    };
    // Holds the default locale in force before the change. Weekday names depend on the default, so
    // it is set to Spanish for the loop and put back afterwards, or later tests would inherit it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Colombia));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const QString qt = qtDatePattern(QString::fromUtf8(c.pattern), QChar(c.separator));
        EXPECT_EQ(QLocale().toString(kMoment.date(), qt), QString::fromUtf8(c.shown));
    }
    QLocale::setDefault(previous);
}

// ---- the report dataset over our datasets --------------------------------------

class ReportDBDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        rows.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
        rows.FieldDefs().Add(QStringLiteral("T"), TFieldType::ftString, 10);
        rows.FieldDefs().Add(QStringLiteral("B"), TFieldType::ftBlob);
        rows.CreateDataSet();
        for (int i = 1; i <= 5; ++i) {
            rows.Append();
            rows.FieldByName(QStringLiteral("N"))->setValue(i);
            // Row 3 keeps its text null, so the walk must pass on a null and not an empty string
            // or the text of the row before.
            if (i != 3) {
                rows.FieldByName(QStringLiteral("T"))->setValue(QStringLiteral("fila %1").arg(i));
            }
            // The blob has as many bytes as the row's number, so its size alone tells which row it
            // came from.
            rows.FieldByName(QStringLiteral("B"))->setValue(QByteArray(i, 'x'));
            rows.Post();
        }
        // Installed after the rows are filled, so adding them does not count.
        rows.AfterScroll = [this](TDataSet*) { ++scrolls; };
    }

    TClientDataSet rows;
    int scrolls = 0;
};

TEST_F(ReportDBDataSetTest, WalksEveryRowAndPutsTheCursorBack) {
    rows.setRecNo(4);
    // The move to row 4 may have been counted by the handler; from here on only the walk can raise
    // the number.
    scrolls = 0;
    ReportDBDataSet source;
    source.setDataSet(&rows);
    EXPECT_EQ(source.fieldNames(),
              (QStringList{QStringLiteral("N"), QStringLiteral("T"), QStringLiteral("B")}));
    // Field names are found regardless of case: "t" gives index 1, the field T.
    EXPECT_EQ(source.fieldIndex(QStringLiteral("t")), 1);
    // Read without a walk: the current row.
    EXPECT_EQ(source.value(0).toInt(), 4);

    QList<int> seen;
    QList<QVariant> texts;
    // first() starts the walk, and getting past the last row ends it: after the loop the cursor is
    // back on row 4 without a call to endWalk(). During the walk the controls are disabled, so a
    // grid on the same dataset does not run along.
    for (source.first(); !source.eof(); source.next()) {
        EXPECT_TRUE(rows.ControlsDisabled());
        seen << source.value(0).toInt();
        texts << source.value(1);
        EXPECT_EQ(source.blob(2).size(), seen.back());
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(texts[2].isNull());
    EXPECT_EQ(rows.RecNo(), 4);
    EXPECT_FALSE(rows.ControlsDisabled());
    // Neither the five rows nor the way back to row 4 may reach the user's AfterScroll handler.
    EXPECT_EQ(scrolls, 0);
    EXPECT_FALSE(source.isWalking());
    // The handler the user had is back.
    rows.Next();
    EXPECT_EQ(scrolls, 1);
}

TEST_F(ReportDBDataSetTest, AWalkCutShortStillPutsTheCursorBack) {
    rows.setRecNo(2);
    ReportDBDataSet source;
    source.setDataSet(&rows);
    source.first();
    source.next();
    source.next();
    EXPECT_TRUE(source.isWalking());
    // The walk stopped on row 3, before the end that would have closed it, so this call has to do
    // it. It returns the cursor to row 2 and enables the controls again.
    source.endWalk();
    EXPECT_EQ(rows.RecNo(), 2);
    EXPECT_FALSE(rows.ControlsDisabled());
}

TEST_F(ReportDBDataSetTest, ClosedEmptyOrDestroyedDataSetReadsAsEmpty) {
    ReportDBDataSet source;
    EXPECT_TRUE(source.fieldNames().isEmpty());
    source.first();
    EXPECT_TRUE(source.eof());
    {
        // Destroyed at the closing brace while the walk is still on its row. The source must
        // notice this and report the end, without touching the object that is gone.
        TClientDataSet gone;
        gone.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
        gone.CreateDataSet();
        gone.Append();
        gone.FieldByName(QStringLiteral("N"))->setValue(1);
        gone.Post();
        source.setDataSet(&gone);
        source.first();
        EXPECT_FALSE(source.eof());
    }
    EXPECT_TRUE(source.eof());
    EXPECT_FALSE(source.value(0).isValid());
    // Ending a walk whose dataset no longer exists must do nothing, and the source can then take
    // another dataset.
    source.endWalk();

    source.setDataSet(&rows);
    rows.Close();
    source.first();
    EXPECT_TRUE(source.eof());
    EXPECT_FALSE(source.value(0).isValid());
}

// ---- the menus of the master form ------------------------------------------------

class MenuTest : public LogFormTest {
protected:
    void SetUp() override {
        LogFormTest::SetUp();
        // Takes the place of the modal loop: the form's show event runs, so it fills itself, and
        // control returns at once. The values are copied here because the tests read them only
        // after the dialog call has returned. It is set after the base SetUp() has prepared the
        // fixture.
        m_modal = std::make_unique<ModalRunnerOverride>([this](TForm& form) {
            form.DoShow();
            shown << form.metaObject()->className();
            if (auto* label = form.findChild<TLabel*>(QStringLiteral("LblCaption"))) {
                aboutTitle = label->Caption();
            }
            // qobject_cast gives null for every other form, so the row count is taken from this
            // dialog alone; the block below works alike.
            if (auto* zentflags = qobject_cast<TDlgZentflags*>(&form)) {
                zentflagRows = zentflags->QryGnZentf->RecordCount();
            }
            if (auto* libraries = qobject_cast<TDlgDependInfo*>(&form)) {
                TClientDataSet& rows = *libraries->cdsMain;
                for (rows.First(); !rows.Eof(); rows.Next()) {
                    versions[rows.FieldByName(QStringLiteral("LIB_NOMB"))->AsString()] =
                        rows.FieldByName(QStringLiteral("LIB_VERS"))->AsString();
                }
            }
        });
    }

    // Finds a menu item by object name anywhere below the form and returns null if there is none.
    TMenuItem* item(const char* name) {
        return form->findChild<TMenuItem*>(QString::fromLatin1(name));
    }

    QStringList shown;
    QString aboutTitle;
    // Stays at -1 while the dialog has not been opened, which is different from a dialog with no
    // rows.
    int zentflagRows = -1;
    QMap<QString, QString> versions; // of the linked libraries listed

private:
    // Declared last and so destroyed first: the override is removed while the members its callback
    // writes to still exist.
    std::unique_ptr<ModalRunnerOverride> m_modal;
};

TEST_F(MenuTest, HelpMenuOpensHelpAndTheAboutBox) {
    start();
    ASSERT_NE(item("Ayuda1"), nullptr);
    EXPECT_EQ(item("Ayuda1")->Caption(), u"Ayuda");
    EXPECT_EQ(item("zzz1")->Caption(), u"Calculadora");
    EXPECT_FALSE(item("zzz1")->Visible());
    EXPECT_EQ(item("AcercadeTarviK1")->Caption(), u"Acerca de TarviK");
    EXPECT_EQ(item("Ayuda1")->Parent(), form->mnuAyuda);

    item("AcercadeTarviK1")->Click();
    EXPECT_EQ(shown, QStringList{QStringLiteral("tarvik::TFrmGnAcerc")});
    EXPECT_EQ(aboutTitle, u"Log Interface Documental Velmira/Zelna");

    // GN_PROGR names QGnRexan.pdf; the help folder has no help.ini, so the default one.
    item("Ayuda1")->Click();
    // Only the help file goes through the shell. The about box opened before it must not have
    // added a request.
    ASSERT_EQ(shell->requests().size(), 1u);
    EXPECT_TRUE(shell->requests().front().arguments.front().endsWith(u"QGnRexan.pdf"))
        << shell->requests().front().arguments.front().toStdString();
}

TEST_F(MenuTest, LogoAtTheTopRightOpensTheAboutBox) {
    start();
    auto* logo = form->findChild<TImage*>(QStringLiteral("ImgTarvik"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->Hint(), u"Acerca de TarviK");
    EXPECT_FALSE(logo->pixmap().isNull()) << "the product's picture";
    // The form needs a size, a show and a round of events before its geometry means anything.
    form->resize(1000, 500);
    form->show();
    QApplication::processEvents();
    const QRect top = form->pnlBotones->geometry();
    // The middle of the picture is brought into the form's coordinates, so that it can be compared
    // with the button panel and with the company selector, whose parents may differ.
    const QPoint logoAt = logo->mapTo(form.get(), logo->rect().center());
    EXPECT_TRUE(top.contains(logoAt));
    EXPECT_GT(logoAt.x(), form->cmbEmpresa->mapTo(form.get(), QPoint(0, 0)).x())
        << "right of the company selector";

    // A real mouse click on the picture, so the event handling of the image is tested along with
    // the handler behind it.
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{QStringLiteral("tarvik::TFrmGnAcerc")});
    EXPECT_EQ(aboutTitle, u"Log Interface Documental Velmira/Zelna");
}

TEST_F(MenuTest, ParametersMenuOpensLinkedLibrariesAndZentflags) {
    // Two rows belong together through COD_VARI: GN_DZENT names the code for the program QGnRexan,
    // and GN_ZENTF describes it and gives its value. Both are in place before start(); without
    // them the menu item is disabled, as the last test shows.
    sql(QStringLiteral("INSERT INTO GN_DZENT (ACT_USUA, ACT_HORA, ACT_ESTA, COD_PROG, COD_VARI) "
                       "VALUES ('INIT', '2024-01-01 00:00:00', 'A', 'QGnRexan', 'DOCZELNA')"));
    sql(QStringLiteral("INSERT INTO GN_ZENTF (ACT_USUA, ACT_HORA, ACT_ESTA, COD_VARI, DES_VARI, "
                       "VAL_VARI, EMP_VARI, PAI_VARI) VALUES ('INIT', '2024-01-01 00:00:00', "
                       "'A', 'DOCZELNA', 'Radica en Zelna', 'S', 0, 0)"));
    start();
    TMenuItem* zentflags = item("MnuIGnZentf");
    ASSERT_NE(zentflags, nullptr);
    EXPECT_TRUE(zentflags->Enabled());
    zentflags->Click();
    item("MnuParametrosDependInfo")->Click();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("tarvik::TDlgZentflags"),
                                  QStringLiteral("tarvik::TDlgDependInfo")}));
    // Exactly the one code entered above, so the dialog lists nothing else.
    EXPECT_EQ(zentflagRows, 1);
    // The host libraries the session loaded carry their version data.
    EXPECT_EQ(versions.value(QStringLiteral("libQVeParams.so")), u"1.0.0.0");
    EXPECT_EQ(versions.value(QStringLiteral("libQVeError.so")), u"1.0.0.0");
}

TEST_F(MenuTest, ZentflagsWithoutCodesDoesNothing) {
    start();
    TMenuItem* zentflags = item("MnuIGnZentf");
    EXPECT_FALSE(zentflags->Enabled());
    // Calls the handler directly, past the disabled menu item. It has to check for codes itself
    // and open no dialog.
    form->MnuIGnZentfClick();
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace
} // namespace tarvik::test
