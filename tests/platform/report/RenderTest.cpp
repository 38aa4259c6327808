/*
 * Checks what leaves the engine: PDF and Word files, printer output and the preview window. The
 * Rendering fixture prepares one 100-row list report, and its tests send those same prepared pages
 * to different outputs. Files go to a temporary directory and are read back with poppler's tools,
 * a zip reader and an XML parser, so the checks rest on the written result rather than on the
 * writers' own state. Preview tests replace the dialogs with callbacks, which lets the actions run
 * unattended.
 */
#include "ReportFixture.h"

#include "platform/core/Exception.h"
#include "platform/report/DocxWriter.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace tarvik::report::test {
namespace {

class Rendering : public ::testing::Test {
protected:
    // The design, handler and rows have to be in place before prepareReport(), which turns them
    // into the pages that the tests use. If the ASSERT fails, gtest skips the test body.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        addListPage(fixture.report);
        fixture.report.setTitle(QStringLiteral("Listado de prueba"));
        fixture.report.OnGetValue = [](const QString& name, QVariant& value) {
            if (name == QLatin1String("gStCodUsua")) {
                value = QStringLiteral("ADMIN");
            }
        };
        // 100 rows at 45 to a full page give three pages of 45, 45 and 10 rows; the page and row
        // counts expected below depend on this number.
        fixture.fillRows(100);
        fixture.report.prepareReport();
    }

    // Builds a name inside the temporary directory without creating anything, so a subdirectory in
    // name does not exist unless a test makes it.
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // The pages of a PDF we wrote, read back by pdftotext.
    void expectListPages(const QString& pdf) {
        // A failed ASSERT in this helper leaves the helper alone; the calling test carries on.
        ASSERT_TRUE(hasPopplerTools()) << "pdftotext and pdfinfo (poppler-utils) are needed";
        EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
        EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Page size")),
                  QStringLiteral("612 x 792 pts (letter)"));
        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), 3);
        // The last page holds the remainder: 100 - 2 x 45 = 10.
        const int rows[] = {45, 45, 10};
        int row = 0;
        for (int p = 0; p < 3; ++p) {
            const QString& page = pages[p];
            EXPECT_TRUE(page.contains(QStringLiteral("Página: %1").arg(p + 1)))
                << page.toStdString();
            EXPECT_TRUE(page.contains(QStringLiteral("Empresa Demostración S.A.")));
            EXPECT_TRUE(page.contains(QStringLiteral("Usuario: ADMIN")));
            // Counting the common prefix catches surplus or repeated rows, which the search for
            // single rows below would miss.
            EXPECT_EQ(page.count(QStringLiteral("Fila: Registro ")), rows[p]);
            for (int i = 0; i < rows[p]; ++i) {
                ++row;
                // The newline ends the match, so "Registro 1" cannot be satisfied by "Registro
                // 10". Because row runs on across pages, this also proves that each row is on its
                // proper page.
                EXPECT_TRUE(page.contains(QStringLiteral("Fila: Registro %1\n").arg(row)))
                    << "row " << row << " on page " << p + 1;
            }
        }
    }

    Fixture fixture;
    // Removes itself and the written files when the test object is destroyed.
    QTemporaryDir dir;
};

// Goes through a PdfExport object, while other tests use the static write(). The title set in
// SetUp must arrive in the document's metadata.
TEST_F(Rendering, PdfReadsBackWithEveryTextOnItsPage) {
    PdfExport pdf;
    pdf.exportReport(fixture.report.preparedReport(), path("list.pdf"));
    expectListPages(path("list.pdf"));
    EXPECT_EQ(pdfInfo(path("list.pdf"), QStringLiteral("Title")),
              QStringLiteral("Listado de prueba"));
    QFile file(path("list.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched because pdftotext shows no images; the dictionary that describes
    // an image is looked for as plain text.
    EXPECT_TRUE(file.readAll().contains("/Subtype /Image")) << "the logo is drawn";
}

// Three memos share one box 300 units wide and differ in alignment, so the position of each word
// on the paper reveals how its alignment was applied.
TEST(PdfPositions, TextsLandWhereTheyAreAligned) {
    QTemporaryDir dir;
    Report report;
    ReportPage* page = report.addPage(QStringLiteral("Page1"));
    page->setMargins(10, 10, 10, 10);
    Band* band = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    band->setHeight(100);
    const struct {
        const char* text;
        HAlign align;
        double top;
    } memos[] = {{"Izquierda", HAlign::Left, 0},
                 {"Derecha", HAlign::Right, 30},
                 {"Centro", HAlign::Center, 60}};
    for (const auto& m : memos) {
        auto memo = std::make_unique<MemoView>();
        // Tops of 0, 30 and 60 with a height of 20 keep the memos apart, and the words are then
        // expected in this top-to-bottom order.
        memo->setGeometry(QRectF(100, m.top, 300, 20));
        memo->setText(QLatin1String(m.text));
        memo->setHAlign(m.align);
        band->add(std::move(memo));
    }
    report.prepareReport();
    const QString pdf = dir.filePath(QStringLiteral("aligned.pdf"));
    PdfExport::write(report.preparedReport(), pdf, PdfExportSettings());
    ASSERT_TRUE(hasPopplerTools());
    const std::vector<PdfWord> words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 3u);
    // Points are 3/4 of a report unit; the memo spans 100..400 units after the 10 mm margin.
    const double margin = 10 * kUnitsPerMm;
    // With 96 units to the inch, 10 mm is about 37.8 units. Before padding, the left edge is (37.8
    // + 100) x 0.75, about 103.3 points, and the right edge (37.8 + 400) x 0.75, about 328.3.
    const double left = (margin + 100 + kMemoPaddingX) * 0.75;
    const double right = (margin + 400 - kMemoPaddingX) * 0.75;
    EXPECT_EQ(words[0].text, QStringLiteral("Izquierda"));
    EXPECT_NEAR(words[0].box.left(), left, 1.0);
    EXPECT_NEAR(words[0].box.top(), (margin + kMemoPaddingY) * 0.75, 2.0);
    EXPECT_EQ(words[1].text, QStringLiteral("Derecha"));
    EXPECT_NEAR(words[1].box.right(), right, 1.0);
    EXPECT_NEAR(words[1].box.top(), (margin + 30 + kMemoPaddingY) * 0.75, 2.0);
    EXPECT_EQ(words[2].text, QStringLiteral("Centro"));
    // The padding is the same on both sides, so the middle of the padded edges is also the middle
    // of the memo.
    EXPECT_NEAR(words[2].box.center().x(), (left + right) / 2, 1.0);
}

TEST_F(Rendering, PdfReplacesAnExistingFile) {
    QFile old(path("list.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a pdf");
    // Closing flushes the stub to disk, so the export really meets an existing file with other
    // content.
    old.close();
    PdfExport::write(fixture.report.preparedReport(), path("list.pdf"), PdfExportSettings());
    expectListPages(path("list.pdf"));
}

// Prepared pages carry their own paper size, so the new orientation takes effect only through
// another prepareReport(). Letter on its side is 11 x 8.5 inches, or 792 x 612 points.
TEST_F(Rendering, LandscapePageIsWrittenLandscape) {
    fixture.report.pages()[0]->setOrientation(Orientation::Landscape);
    fixture.fillRows(2);
    fixture.report.prepareReport();
    PdfExport::write(fixture.report.preparedReport(), path("wide.pdf"), PdfExportSettings());
    ASSERT_TRUE(hasPopplerTools());
    EXPECT_EQ(pdfInfo(path("wide.pdf"), QStringLiteral("Page size")),
              QStringLiteral("792 x 612 pts (letter)"));
}

TEST_F(Rendering, WritersReportAFileThatCannotBeWritten) {
    // The directory "missing" is never created, so neither writer can open its target.
    const QString target = path("missing/list.pdf");
    for (const bool docx : {false, true}) {
        try {
            if (docx) {
                DocxWriter::write(fixture.report.preparedReport(), target);
            } else {
                PdfExport::write(fixture.report.preparedReport(), target, PdfExportSettings());
            }
            FAIL() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("No fue posible escribir el archivo %1").arg(target));
        }
        // A failed write must not leave a file behind under the target name.
        EXPECT_FALSE(QFile::exists(target));
    }
}

// Printing into a PDF file lets the printer path be checked by the same helper as the export.
// print() takes the printer directly, so no dialog is involved.
TEST_F(Rendering, PrinterGetsTheSamePages) {
    ReportPreview* preview = fixture.report.showPreparedReport();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    preview->print(printer);
    expectListPages(path("printed.pdf"));
    // The preview is not used after close(), since a window with WA_DeleteOnClose set deletes
    // itself.
    preview->close();
}

TEST_F(Rendering, PrinterRangePrintsOnlyThosePages) {
    ReportPreview* preview = fixture.report.showPreparedReport();
    // Stands in for the print dialog: it configures the printer and returns true, as if the user
    // had accepted. The range counts from 1, so 2 to 3 means the second and third pages.
    preview->dialogs().setupPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path("range.pdf"));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    };
    preview->action(QStringLiteral("actPrint"))->trigger();
    ASSERT_TRUE(hasPopplerTools());
    const QStringList pages = pdfPages(path("range.pdf"));
    ASSERT_EQ(pages.size(), 2);
    // The page keeps the number it got when the report was prepared; printing a range does not
    // renumber it.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Página: 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Página: 3")));
    preview->close();
}

// A .docx file is a zip archive, so its parts are pulled out and checked one at a time: the
// document text, the content types, the relations and the image.
TEST_F(Rendering, DocxHoldsTheSamePagesAndTheLogo) {
    DocxWriter::write(fixture.report.preparedReport(), path("list.docx"));
    const QByteArray document = zipEntry(path("list.docx"), QStringLiteral("word/document.xml"));
    ASSERT_FALSE(document.isEmpty());
    QXmlStreamReader xml(document);
    QStringList texts;
    int pageBreaks = 0;
    int frames = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // name() is the local name without its prefix, whereas the attribute lookup below takes
        // the qualified "w:type". Only breaks of type page are counted, so ordinary line breaks do
        // not disturb the total.
        if (xml.isStartElement() && xml.name() == QLatin1String("t")) {
            texts << xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("br") &&
                   xml.attributes().value(QLatin1String("w:type")) == QLatin1String("page")) {
            ++pageBreaks;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("framePr")) {
            ++frames;
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Breaks stand between pages: three pages need two, with none after the last.
    EXPECT_EQ(pageBreaks, 2);
    for (int row = 1; row <= 100; ++row) {
        // The list's count() compares whole entries, so row 1 is not confused with row 10, and
        // each row must occur once in the entire document.
        EXPECT_EQ(texts.count(QStringLiteral("Fila: Registro %1").arg(row)), 1) << row;
    }
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(texts.count(QStringLiteral("Página: %1").arg(page)), 1);
    }
    EXPECT_EQ(texts.count(QStringLiteral("Usuario: ADMIN")), 3);
    // Four frames on each of the three pages plus one for each row: 12 + 100 = 112.
    EXPECT_EQ(frames, 3 * 4 + 100);
    // A twip is a twentieth of a point, so 612 x 792 points become 12240 x 15840.
    EXPECT_TRUE(document.contains("w:w=\"12240\" w:h=\"15840\"")) << "Letter in twips";
    EXPECT_TRUE(zipEntry(path("list.docx"), QStringLiteral("[Content_Types].xml"))
                    .contains("wordprocessingml.document.main+xml"));
    EXPECT_TRUE(zipEntry(path("list.docx"), QStringLiteral("word/_rels/document.xml.rels"))
                    .contains("media/image1.png"));
    // Decoding the stored bytes proves that the image is readable and kept its 40 x 20 pixels.
    const QImage logo =
        QImage::fromData(zipEntry(path("list.docx"), QStringLiteral("word/media/image1.png")));
    EXPECT_EQ(logo.size(), QSize(40, 20));
    // The logo appears on three pages but must be stored once; a missing archive entry reads back
    // as empty.
    EXPECT_TRUE(zipEntry(path("list.docx"), QStringLiteral("word/media/image2.png")).isEmpty())
        << "one image for the logo of every page";
}

TEST_F(Rendering, PreviewNavigatesAndShowsTheFirstPage) {
    Report* seen = nullptr;
    ReportPreview* atEvent = nullptr;
    // OnPreview must run once previewWindow() is already available, so that a handler can adjust
    // the window. Pointer and title are noted here and compared with what showReport() returns.
    fixture.report.OnPreview = [&](Report* report) {
        seen = report;
        atEvent = report->previewWindow();
        report->previewWindow()->setWindowTitle(QStringLiteral("TarviK"));
    };
    ReportPreview* preview = fixture.report.showReport();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(seen, &fixture.report);
    EXPECT_EQ(atEvent, preview);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("TarviK"));
    EXPECT_EQ(preview->pageText(), QStringLiteral("Página 1 de 3"));
    // On the first page there is nothing to go back to, so the action is off; actNext is off in
    // the same way on the last page.
    EXPECT_FALSE(preview->action(QStringLiteral("actPrior"))->isEnabled());
    preview->action(QStringLiteral("actNext"))->trigger();
    // currentPage() counts from 0 while pageText() counts from 1, so index 1 is shown as page 2.
    EXPECT_EQ(preview->currentPage(), 1);
    preview->action(QStringLiteral("actLast"))->trigger();
    EXPECT_EQ(preview->pageText(), QStringLiteral("Página 3 de 3"));
    EXPECT_FALSE(preview->action(QStringLiteral("actNext"))->isEnabled());
    // Called directly, as the disabled action would ignore a trigger. On the last page next() must
    // leave index 2 alone.
    preview->next();
    EXPECT_EQ(preview->currentPage(), 2);
    preview->action(QStringLiteral("actFirst"))->trigger();
    EXPECT_EQ(preview->currentPage(), 0);

    const double zoom = preview->zoom();
    preview->action(QStringLiteral("actZoomIn"))->trigger();
    EXPECT_GT(preview->zoom(), zoom);
    // Zooming out must undo one step in exactly, within floating-point rounding, so that repeated
    // use does not drift.
    preview->action(QStringLiteral("actZoomOut"))->trigger();
    EXPECT_DOUBLE_EQ(preview->zoom(), zoom);

    // The screen goes through the same paint routine: the page is not blank.
    QWidget* page = preview->findChild<QScrollArea*>()->widget();
    const QImage shot = page->grab().toImage();
    bool inked = false;
    // Looks at every second pixel in both directions and stops at the first one darker than
    // mid-grey, which is enough to tell a drawn page from a blank one.
    for (int y = 0; y < shot.height() && !inked; y += 2) {
        for (int x = 0; x < shot.width() && !inked; x += 2) {
            inked = qGray(shot.pixel(x, y)) < 128;
        }
    }
    EXPECT_TRUE(inked);
    preview->close();
}

TEST_F(Rendering, PreviewExportsThroughItsDialogs) {
    PdfExport settings;
    // Expected to reach the file dialog as confirm = false for PDF exports. The Word export has no
    // such setting here and still asks for confirmation.
    settings.settings().overwritePrompt = false;
    fixture.report.setPdfExport(&settings);
    ReportPreview* preview = fixture.report.showPreparedReport();
    QString answer;
    QStringList asked;
    QStringList errors;
    // answer is captured by reference, so assigning it between triggers changes what the next
    // dialog returns. The mark after the caption records the flag: ? when overwriting is to be
    // confirmed, ! when not.
    preview->dialogs().saveFileName = [&](const QString& caption, const QString&, bool confirm) {
        asked << caption + (confirm ? u'?' : u'!');
        return answer;
    };
    preview->dialogs().showError = [&](const QString& message) { errors << message; };

    // answer is still unset, which stands for a cancelled dialog.
    preview->action(QStringLiteral("actExportPdf"))->trigger();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "cancelled: nothing written";

    answer = path("preview.pdf");
    preview->action(QStringLiteral("actExportPdf"))->trigger();
    expectListPages(answer);

    answer = path("preview.docx");
    preview->action(QStringLiteral("actExportDocx"))->trigger();
    EXPECT_TRUE(
        zipEntry(answer, QStringLiteral("word/document.xml")).contains("Fila: Registro 100"));

    // The directory does not exist, so the export fails. The message has to go to showError
    // instead of escaping from trigger() as an exception.
    answer = path("missing/preview.pdf");
    preview->action(QStringLiteral("actExportPdf"))->trigger();
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("No fue posible escribir el archivo %1").arg(answer)});
    // The cancelled and the failed attempt asked for a name too, which makes three PDF entries and
    // one for Word.
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("Exportar a PDF!"), QStringLiteral("Exportar a PDF!"),
                           QStringLiteral("Exportar a Word?"), QStringLiteral("Exportar a PDF!")}));
    preview->close();
}

TEST_F(Rendering, PreviewOutlivesItsReport) {
    // QPointer turns null when its object is destroyed, so it can tell whether the window went
    // down with the report.
    QPointer<ReportPreview> preview;
    {
        Fixture other;
        addListPage(other.report);
        other.report.OnGetValue = [](const QString&, QVariant& value) { value = QString(); };
        other.fillRows(5);
        preview = other.report.showReport();
        // Keeps the window from deleting itself on close, so it lives on until the explicit delete
        // at the end of the test.
        preview->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    ASSERT_TRUE(preview);
    // The page count still has to be answered with the report gone, so the preview cannot depend
    // on the report for its pages.
    EXPECT_EQ(preview->pageCount(), 1);
    delete preview.data();
}

} // namespace
} // namespace tarvik::report::test
