/*
 * Covers the step from design to prepared pages: page breaks, repeated headers and footers,
 * margins, growing bands, pictures, and what happens on empty data or failure. The tests build a
 * design with addListPage() or by hand, fill the data sets, call prepareReport() and inspect the
 * positioned items in preparedReport(). Positions are in units of 96 to the inch from the paper's
 * corner, margins included. The closing tests cover copying a design, data sets that fill at the
 * start of a run, and calc(), which evaluates without pages.
 */
#include "ReportFixture.h"

#include "platform/core/Exception.h"
#include "platform/report/ReportEngine.h"

#include <gtest/gtest.h>

namespace tarvik::report::test {
namespace {

// Pictures are skipped, so indexes in the result do not match those in page.items. The order is
// kept, and a memo of several lines becomes one string with newlines.
QStringList textsOf(const PreparedPage& page) {
    QStringList texts;
    for (const auto& item : page.items) {
        if (const auto* text = std::get_if<PreparedText>(&item)) {
            texts << text->lines.join(u'\n');
        }
    }
    return texts;
}

// Returns the first match in item order, or nullptr. The pointer refers into page, so it is valid
// only while that page's items stay unchanged.
const PreparedText* findText(const PreparedPage& page, const QString& start) {
    for (const auto& item : page.items) {
        if (const auto* text = std::get_if<PreparedText>(&item)) {
            if (text->lines.join(u'\n').startsWith(start)) {
                return text;
            }
        }
    }
    return nullptr;
}

TEST(ReportEngine, BreaksPagesBeforeTheFooterAndNumbersThem) {
    Fixture fixture;
    addListPage(fixture.report);
    fixture.fillRows(100);
    fixture.report.OnGetValue = [](const QString& name, QVariant& value) {
        if (name == QLatin1String("gStCodUsua")) {
            value = QStringLiteral("ADMIN");
        }
    };
    fixture.report.prepareReport();
    const PreparedReport& prepared = fixture.report.preparedReport();
    // Letter at 96 units an inch: 1056 high, less 2 x 37.8 margin, 60 header, 20 footer
    // leaves 900.4 units: 45 rows of 20.
    ASSERT_EQ(prepared.pageCount(), 3);
    // Runs on across the pages, so the rows must continue where the previous page stopped and
    // reach 100 in total.
    int row = 0;
    const int expectedRows[] = {45, 45, 10};
    for (int p = 0; p < 3; ++p) {
        const QStringList texts = textsOf(prepared.pages[size_t(p)]);
        EXPECT_TRUE(texts.contains(QStringLiteral("Página: %1").arg(p + 1)));
        EXPECT_TRUE(texts.contains(QStringLiteral("Usuario: ADMIN")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Empresa Demostración S.A.")));
        const QStringList rows = texts.filter(QStringLiteral("Fila: "));
        EXPECT_EQ(rows.size(), expectedRows[p]) << "page " << p + 1;
        for (const QString& text : rows) {
            EXPECT_EQ(text, QStringLiteral("Fila: Registro %1").arg(++row));
        }
        const PreparedText* footer = findText(prepared.pages[size_t(p)], QStringLiteral("Usuario"));
        ASSERT_NE(footer, nullptr);
        // The footer sits against the bottom margin, at about 1018.2, even on the third page,
        // where ten rows leave most of the body empty.
        EXPECT_NEAR(footer->rect.bottom(), 1056 - 10 * kUnitsPerMm, 0.01);
        // Overwritten at each match, so it ends as the lowest row of the page. On a full page that
        // row ends at 37.8 + 60 + 45 x 20 = 997.8, just above the footer's top at about 998.2.
        const PreparedText* last = nullptr;
        for (const auto& item : prepared.pages[size_t(p)].items) {
            const auto* text = std::get_if<PreparedText>(&item);
            if (text && text->lines.value(0).startsWith(QLatin1String("Fila: "))) {
                last = text;
            }
        }
        ASSERT_NE(last, nullptr);
        EXPECT_LE(last->rect.bottom(), footer->rect.top() + 0.01);
    }
    EXPECT_EQ(row, 100);
}

// No rows are filled in, yet header and footer need a page to appear on, so one page is made
// without any row of the master band.
TEST(ReportEngine, EmptyDataSetStillGivesOnePageWithHeaderAndFooter) {
    Fixture fixture;
    addListPage(fixture.report);
    // Gives the declared variable an empty value, so the footer prints "Usuario: " with nothing
    // after it.
    fixture.report.OnGetValue = [](const QString&, QVariant& value) { value = QString(); };
    fixture.report.prepareReport();
    ASSERT_EQ(fixture.report.preparedReport().pageCount(), 1);
    const QStringList texts = textsOf(fixture.report.preparedReport().pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("Página: 1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Usuario: ")));
    EXPECT_TRUE(texts.filter(QStringLiteral("Fila")).isEmpty());
}

TEST(ReportEngine, MarginsAndOrientationPlaceTheBands) {
    Fixture fixture;
    ReportPage* page = addListPage(fixture.report);
    page->setOrientation(Orientation::Landscape);
    // The first two margins are left and top, in millimetres. Landscape Letter is 279.4 wide, so
    // the usable width is 279.4 - 20 - 10 = 249.4.
    page->setMargins(20, 15, 10, 10);
    fixture.fillRows(1);
    fixture.report.OnGetValue = [](const QString&, QVariant& value) { value = QString(); };
    fixture.report.prepareReport();
    const PreparedPage& prepared = fixture.report.preparedReport().pages.at(0);
    EXPECT_NEAR(prepared.paperWidthMm, 279.4, 1e-9);
    EXPECT_NEAR(prepared.paperHeightMm, 215.9, 1e-9);
    EXPECT_NEAR(page->usableWidth(), 249.4 * kUnitsPerMm, 1e-9);
    const PreparedText* name = findText(prepared, QStringLiteral("Empresa"));
    ASSERT_NE(name, nullptr);
    // Prepared positions add the margins to the object's place in its band: here 20 mm plus 150
    // units across and 15 mm plus 10 units down.
    EXPECT_NEAR(name->rect.left(), 20 * kUnitsPerMm + 150, 0.01);
    EXPECT_NEAR(name->rect.top(), 15 * kUnitsPerMm + 10, 0.01);
    const PreparedText* row = findText(prepared, QStringLiteral("Fila"));
    ASSERT_NE(row, nullptr);
    // The first row follows directly below the 60-unit header.
    EXPECT_NEAR(row->rect.top(), 15 * kUnitsPerMm + 60, 0.01);
}

// Three memos share a band: one grows with its text, one below it is pushed down, and one beside
// it is drawn out to the band's final height. A second, short row shows where the next band starts
// and that the growth does not carry over.
TEST(ReportEngine, StretchedBandGrowsShiftsAndEvensOutItsObjects) {
    Fixture fixture;
    ReportPage* page = fixture.report.addPage(QStringLiteral("Page1"));
    Band* band = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
    band->setHeight(20);
    band->setStretched(true);
    band->setDataSetName(QStringLiteral("frxDBDRows"));
    auto text = std::make_unique<MemoView>();
    text->setGeometry(QRectF(0, 0, 100, 20));
    text->setText(QStringLiteral("[frxDBDRows.\"NAME\"]"));
    text->setStretchMode(StretchMode::ActualHeight);
    band->add(std::move(text));
    auto below = std::make_unique<MemoView>();
    // Starts at 20, exactly where the growing memo ends in the design, so after the shift it must
    // again touch that memo's bottom.
    below->setGeometry(QRectF(0, 20, 100, 15));
    below->setText(QStringLiteral("debajo"));
    below->setShiftMode(ShiftMode::WhenOverlapped);
    band->add(std::move(below));
    auto side = std::make_unique<MemoView>();
    side->setGeometry(QRectF(200, 0, 100, 20));
    side->setText(QStringLiteral("lado"));
    // This height cannot be known until the other objects have grown and moved, since it follows
    // the finished band.
    side->setStretchMode(StretchMode::MaxHeight);
    band->add(std::move(side));
    fixture.rows.appendRow({1, QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve "
                                              "diez once doce trece catorce quince")});
    fixture.rows.appendRow({2, QStringLiteral("corto")});
    fixture.report.prepareReport();
    const PreparedPage& prepared = fixture.report.preparedReport().pages.at(0);
    // Two rows of three memos, in the order they were added: items 0 to 2 belong to the long row
    // and 3 to 5 to the short one.
    ASSERT_EQ(prepared.items.size(), 6u);
    const auto& grown = std::get<PreparedText>(prepared.items[0]);
    const auto& shifted = std::get<PreparedText>(prepared.items[1]);
    const auto& even = std::get<PreparedText>(prepared.items[2]);
    const auto& second = std::get<PreparedText>(prepared.items[3]);
    EXPECT_GT(grown.lines.size(), 2);
    // Joining with single spaces gives back the original text, so lines broke at spaces and no
    // word was lost or cut.
    EXPECT_EQ(grown.lines.join(u' '),
              QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve diez once doce "
                             "trece catorce quince"));
    // Height is the line count times lineHeight plus 2 units; five lines, for example, would take
    // 5 x lineHeight + 2.
    EXPECT_NEAR(grown.rect.height(), grown.lines.size() * grown.lineHeight + 2, 0.01);
    EXPECT_NEAR(shifted.rect.top(), grown.rect.bottom(), 0.01);
    EXPECT_NEAR(even.rect.bottom(), shifted.rect.bottom(), 0.01);
    // The second row starts where the grown band ended.
    EXPECT_NEAR(second.rect.top(), shifted.rect.bottom(), 0.01);
    // Back to the designed 20 units: growth in one row must not alter the design used for the
    // next.
    EXPECT_NEAR(second.rect.height(), 20, 0.01);
}

// A word with no space to break at is cut into pieces that fit the width when the last argument is
// true. With false it stays whole, even though it is wider than 100.
TEST(ReportEngine, LongWordIsCutAtTheEdge) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    const QFontMetricsF metrics = reportFontMetrics(reportFont(font));
    const QString word(200, u'x');
    const QStringList lines = breakLines(word, metrics, 100, true);
    ASSERT_GT(lines.size(), 1);
    // Joined without a separator, because the cuts fall inside a word; nothing may be added or
    // dropped.
    EXPECT_EQ(lines.join(QString()), word);
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), 100);
    }
    EXPECT_EQ(breakLines(word, metrics, 100, false), QStringList{word});
}

// The first row holds 400 lines and cannot fit on any page, so moving it to a fresh page would not
// help; it has to be split. The test follows the text through the pages, then the block beneath
// it, then the next row.
TEST(ReportEngine, BandTallerThanThePageGoesOnOverThePagesItNeeds) {
    Fixture fixture;
    ReportPage* page = fixture.report.addPage(QStringLiteral("Page1"));
    Band* footer = page->addBand(BandType::PageFooter, QStringLiteral("PageFooter1"));
    footer->setHeight(20);
    auto number = std::make_unique<MemoView>();
    number->setGeometry(QRectF(0, 0, 100, 20));
    number->setText(QStringLiteral("Página [PAGE#]"));
    footer->add(std::move(number));
    Band* band = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
    band->setHeight(40);
    band->setStretched(true);
    band->setDataSetName(QStringLiteral("frxDBDRows"));
    auto text = std::make_unique<MemoView>();
    text->setGeometry(QRectF(0, 0, 100, 20));
    text->setText(QStringLiteral("[frxDBDRows.\"NAME\"]"));
    text->setStretchMode(StretchMode::ActualHeight);
    band->add(std::move(text));
    // The block under the message, shifted down by it.
    auto below = std::make_unique<MemoView>();
    below->setGeometry(QRectF(0, 20, 100, 20));
    below->setText(QStringLiteral("Zelna [frxDBDRows.\"CODE\"]"));
    below->setShiftMode(ShiftMode::WhenOverlapped);
    band->add(std::move(below));
    QStringList lines;
    // Numbered lines joined by newlines force one printed line each, so a lost, repeated or
    // swapped line shows up in the comparison.
    for (int i = 1; i <= 400; ++i) {
        lines << QStringLiteral("línea %1").arg(i);
    }
    fixture.rows.appendRow({1, lines.join(u'\n')});
    fixture.rows.appendRow({2, QStringLiteral("siguiente")});
    fixture.report.prepareReport();
    const PreparedReport& prepared = fixture.report.preparedReport();
    ASSERT_GE(prepared.pageCount(), 4) << "400 lines do not fit in three pages";

    // 1056 - 37.8 - 20, about 998.2: the lowest point the split band may reach on a page.
    const double footerTop = 1056 - 10 * kUnitsPerMm - 20;
    QStringList printed;
    for (const PreparedPage& p : prepared.pages) {
        for (const auto& item : p.items) {
            const auto* t = std::get_if<PreparedText>(&item);
            // Leaves out the footers, which come between the parts of the split text, so that
            // printed holds just the band's own lines.
            if (!t || t->lines.value(0).startsWith(u"Página")) {
                continue;
            }
            EXPECT_LE(t->rect.bottom(), footerTop + 0.01) << "nothing runs into the footer";
            printed << t->lines;
        }
    }
    // The block below the message follows the last of the 400 lines and comes before the second
    // row.
    QStringList expected = lines;
    expected << QStringLiteral("Zelna 1") << QStringLiteral("siguiente")
             << QStringLiteral("Zelna 2");
    EXPECT_EQ(printed, expected) << "every line once, in order, the block under it too";
    // The footer closes every page, numbered.
    for (int i = 0; i < prepared.pageCount(); ++i) {
        EXPECT_TRUE(
            textsOf(prepared.pages[size_t(i)]).contains(QStringLiteral("Página %1").arg(i + 1)));
    }
}

// Runs the same report with reprinting off and on. The header prints above the first row either
// way; the flag decides whether the second page gets it again.
TEST(ReportEngine, ColumnHeaderRepeatsOnNewPagesOnlyWhenAskedTo) {
    for (const bool reprint : {false, true}) {
        Fixture fixture;
        ReportPage* page = addListPage(fixture.report);
        // Rebuild the bands with a column header right before the master band.
        std::vector<std::unique_ptr<Band>> bands;
        // addBand() appends, so a band can be put in the middle only by taking all of them out and
        // adding them again. takeBand() hands over ownership, and bands keeps the old ones alive
        // while their contents are moved.
        while (!page->bands().empty()) {
            bands.push_back(page->takeBand(0));
        }
        for (auto& band : bands) {
            if (band->type() == BandType::MasterData) {
                // Has to be added just before the master band, because it belongs to the band that
                // follows it.
                Band* h = page->addBand(BandType::Header, QStringLiteral("Header1"));
                h->setHeight(20);
                h->setReprintOnNewPage(reprint);
                auto title = std::make_unique<MemoView>();
                title->setGeometry(QRectF(0, 0, 200, 20));
                title->setText(QStringLiteral("Columna"));
                h->add(std::move(title));
            }
            // Type, name, height and data set name are carried over, and the objects are moved.
            // Another band property that addListPage() came to rely on would have to be copied
            // here as well.
            Band* copy = page->addBand(band->type(), band->name());
            copy->setHeight(band->height());
            copy->setDataSetName(band->dataSetName());
            // Taking from the front keeps the objects in order, and each one leaves the old band,
            // so the loop ends.
            while (!band->objects().empty()) {
                copy->add(band->take(0));
            }
        }
        // The header takes 20 of the 900.4 units, leaving room for 44 rows on the first page. The
        // other 16 go to the second, with or without a second header.
        fixture.fillRows(60);
        fixture.report.OnGetValue = [](const QString&, QVariant& value) { value = QString(); };
        fixture.report.prepareReport();
        const PreparedReport& prepared = fixture.report.preparedReport();
        ASSERT_EQ(prepared.pageCount(), 2);
        EXPECT_EQ(textsOf(prepared.pages[0]).count(QStringLiteral("Columna")), 1);
        EXPECT_EQ(textsOf(prepared.pages[1]).count(QStringLiteral("Columna")), reprint ? 1 : 0);
    }
}

TEST(ReportEngine, PictureComesFromTheBlobFieldCentred) {
    Fixture fixture;
    addListPage(fixture.report);
    fixture.report.OnGetValue = [](const QString&, QVariant& value) { value = QString(); };
    fixture.report.prepareReport();
    // The logo is expected as the first prepared item; std::get throws if a text is there instead.
    const auto& picture =
        std::get<PreparedPicture>(fixture.report.preparedReport().pages[0].items.at(0));
    ASSERT_FALSE(picture.image.isNull());
    EXPECT_EQ(picture.image.size(), QSize(40, 20));
    // The target has the image's own 40 x 20 size, so it is neither enlarged nor distorted, and it
    // shares its centre with the object's box.
    EXPECT_EQ(picture.targetRect().size(), QSizeF(40, 20));
    EXPECT_EQ(picture.targetRect().center(), picture.rect.center());

    // Replaces the company row by one whose last value is null. The picture item must still be
    // there, but with a null image.
    fixture.company.clearRows();
    fixture.company.appendRow({1, QStringLiteral("Sin logo"), 1.0, QVariant()});
    fixture.report.prepareReport();
    EXPECT_TRUE(std::get<PreparedPicture>(fixture.report.preparedReport().pages[0].items.at(0))
                    .image.isNull());
}

TEST(ReportEngine, FailedRunKeepsThePreviousResult) {
    Fixture fixture;
    addListPage(fixture.report);
    fixture.fillRows(3);
    fixture.report.OnGetValue = [](const QString&, QVariant& value) { value = QString(); };
    fixture.report.prepareReport();
    ASSERT_EQ(fixture.report.preparedReport().pageCount(), 1);
    // With neither handler nor declaration left, the footer's gStCodUsua cannot be resolved, so
    // the next run has to throw.
    fixture.report.OnGetValue = nullptr;
    fixture.report.removeVariable(QStringLiteral("gStCodUsua"));
    EXPECT_THROW(fixture.report.prepareReport(), Exception);
    // The pages of the earlier run survive the failure, so a new result may take their place only
    // once it is complete.
    EXPECT_EQ(fixture.report.preparedReport().pageCount(), 1);
}

TEST(ReportEngine, PrepareWithoutClearingAppendsPages) {
    Fixture fixture;
    addListPage(fixture.report);
    fixture.fillRows(3);
    fixture.report.OnGetValue = [](const QString&, QVariant& value) { value = QString(); };
    fixture.report.prepareReport();
    // false keeps the pages already prepared. The new ones go after them and page numbers
    // continue, so the added page is number 2; the plain call further down starts over with one
    // page.
    fixture.report.prepareReport(false);
    const PreparedReport& prepared = fixture.report.preparedReport();
    ASSERT_EQ(prepared.pageCount(), 2);
    EXPECT_TRUE(textsOf(prepared.pages[1]).contains(QStringLiteral("Página: 2")));
    fixture.report.prepareReport();
    EXPECT_EQ(fixture.report.preparedReport().pageCount(), 1);
}

TEST(ReportEngine, DestroyedDataSetIsForgotten) {
    Fixture fixture;
    addListPage(fixture.report);
    {
        MemoryReportDataSet extra;
        extra.setUserName(QStringLiteral("QryExtra"));
        fixture.report.addDataSet(&extra);
        // Data sets are found by user name, without regard to case.
        EXPECT_EQ(fixture.report.findDataSet(QStringLiteral("qryextra")), &extra);
    }
    // The data set was destroyed at the end of the block without being removed first, so the
    // report must have dropped its pointer to it.
    EXPECT_EQ(fixture.report.findDataSet(QStringLiteral("QryExtra")), nullptr);
    EXPECT_EQ(fixture.report.dataSets().size(), 2);
    // The master band still names frxDBDRows, so the gap is noticed when the report is prepared,
    // not when the data set is removed.
    fixture.report.removeDataSet(&fixture.rows);
    try {
        fixture.report.prepareReport();
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(
            error.message(),
            QStringLiteral("El conjunto de datos \"frxDBDRows\" no está asignado al reporte"));
    }
}

TEST(ReportDesign, CopyIsIndependentOfTheOriginal) {
    Fixture fixture;
    addListPage(fixture.report);
    Report copy;
    copy.assignDesign(fixture.report);
    ASSERT_EQ(copy.pages().size(), 1u);
    // A static_cast of a null pointer stays null, so the ASSERT below still catches a missing
    // object. The object's type is not checked, so RowName has to be a memo.
    auto* memo = static_cast<MemoView*>(copy.pages()[0]
                                            ->findBand(QStringLiteral("MasterData1"))
                                            ->findObject(QStringLiteral("RowName")));
    ASSERT_NE(memo, nullptr);
    // Changing the copy must leave the original's text as it was, which shows that the objects
    // were duplicated and not shared.
    memo->setText(QStringLiteral("otro"));
    EXPECT_EQ(static_cast<MemoView*>(fixture.report.pages()[0]
                                         ->findBand(QStringLiteral("MasterData1"))
                                         ->findObject(QStringLiteral("RowName")))
                  ->text(),
              QStringLiteral("Fila: [frxDBDRows.\"NAME\"]"));
    EXPECT_NE(copy.findVariable(QStringLiteral("gStCodUsua")), nullptr);
}

} // namespace
} // namespace tarvik::report::test

namespace tarvik::report::test {
namespace {

// A dataset that fills itself when the report starts, as a query does.
class StartingDataSet : public MemoryReportDataSet {
public:
    // Until this runs there are no field names and no rows. The names are set before the row, so
    // its value has a column to belong to.
    void beforeStartReport() override {
        ++starts;
        setFieldNames({QStringLiteral("NAME")});
        appendRow({QStringLiteral("abierto")});
    }
    // Lets the test see that one run announces its start exactly once.
    int starts = 0;
};

TEST(ReportEngine, DataSetsHearTheStartBeforeFieldsAreLookedUp) {
    Report report;
    StartingDataSet query;
    query.setUserName(QStringLiteral("QryDatos"));
    report.addDataSet(&query);
    ReportPage* page = report.addPage(QStringLiteral("Page1"));
    Band* band = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
    band->setDataSetName(QStringLiteral("QryDatos"));
    band->setHeight(20);
    auto memo = std::make_unique<MemoView>();
    memo->setGeometry(QRectF(0, 0, 200, 20));
    // At this point the data set has no NAME field yet, so binding must not look it up; that has
    // to wait until the run has announced its start.
    memo->setDataField(QStringLiteral("QryDatos"), QStringLiteral("NAME"));
    band->add(std::move(memo));
    report.prepareReport();
    EXPECT_EQ(query.starts, 1);
    EXPECT_EQ(std::get<PreparedText>(report.preparedReport().pages.at(0).items.at(0)).lines,
              QStringList{QStringLiteral("abierto")});
}

// calc() takes the expression without brackets and returns the value itself, not its printed form:
// the field comes back as a double, the other two as strings.
TEST(ReportEngine, CalcEvaluatesOneExpression) {
    Fixture fixture;
    fixture.report.OnGetValue = [](const QString& name, QVariant& value) {
        if (name == QLatin1String("gStCodUsua")) {
            value = QStringLiteral("ADMIN");
        }
    };
    EXPECT_EQ(fixture.report.calc(QStringLiteral("QryGnEmpre.\"NIT_EMPR\"")),
              QVariant(900123456.0));
    EXPECT_EQ(fixture.report.calc(QStringLiteral("gStCodUsua")), QVariant(QStringLiteral("ADMIN")));
    EXPECT_EQ(fixture.report.calc(QStringLiteral("'x'")), QVariant(QStringLiteral("x")));
    // The handler does not know this name and it was never declared, so it is an error, just as it
    // is inside a memo.
    EXPECT_THROW(fixture.report.calc(QStringLiteral("Nada")), Exception);
}

} // namespace
} // namespace tarvik::report::test
