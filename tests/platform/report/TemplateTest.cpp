/*
 * Checks that a report design survives being saved as XML and loaded again, and that a bad
 * template is refused with the right message. decorate puts distinctive settings on top of the
 * list page, and the saved bytes then serve as a fingerprint of the whole design. Comparing them
 * before and after shows that loading restored everything that was written, or that a refused load
 * changed nothing. Selected getters and a prepared run cover what equal bytes alone cannot prove.
 */
#include "ReportFixture.h"

#include "platform/core/Exception.h"

#include "support/ParamName.h"
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvik::report::test {
namespace {

// A design that uses every setting a template holds.
void decorate(Report& report) {
    // The ampersand and angle brackets have to be escaped in the XML and come back as plain
    // characters.
    report.setTitle(QStringLiteral("Log & <prueba>"));
    report.setPreviewAllowEdit(false);
    report.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStNomProg"),
                       QStringLiteral("QGnRexan"));
    report.setVariable(QStringLiteral(" Reporte"), QStringLiteral("gSmCodEmpr"), 7);
    // Set without a value, unlike the two above, so the template must also keep a variable whose
    // QVariant is invalid.
    report.setVariable(QStringLiteral(" Reporte"), QStringLiteral("gStDefinicion"));
    ReportPage* page = addListPage(report);
    page->setOrientation(Orientation::Landscape);
    // Four different margins make a mix-up of sides visible; the last one is the bottom margin,
    // and 8.5 also needs its fraction kept.
    page->setMargins(5, 6, 7, 8.5);
    Band* header = page->findBand(QStringLiteral("PageHeader1"));
    header->setStretched(true);
    // The cast relies on addListPage having created CompanyName as a MemoView.
    auto* name = static_cast<MemoView*>(header->findObject(QStringLiteral("CompanyName")));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(6.5);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    name->setFont(font);
    name->setHAlign(HAlign::Right);
    name->setVAlign(VAlign::Center);
    name->setWordWrap(false);
    name->setStretchMode(StretchMode::MaxHeight);
    name->setShiftMode(ShiftMode::WhenOverlapped);
    Frame frame;
    // Only two of the four sides are set, so sides that are swapped or stored as one flag would
    // show up.
    frame.left = frame.bottom = true;
    frame.width = 0.5;
    frame.color = QColor(QStringLiteral("#336699"));
    name->setFrame(frame);
    // Holds what XML handling easily loses: a line break, leading and trailing spaces, an accent
    // and markup characters.
    name->setText(QStringLiteral("línea 1\n  [QryGnEmpre.\"NOM_EMPR\"] & <x>  "));
    auto* logo = static_cast<PictureView*>(header->findObject(QStringLiteral("Logo")));
    logo->setScale(PictureScale::Stretch);
    Band* master = page->findBand(QStringLiteral("MasterData1"));
    auto bound = std::make_unique<MemoView>();
    bound->setName(QStringLiteral("Bound"));
    // Fractional sizes show whether numbers are written with enough digits; 15.12 has no exact
    // binary form.
    bound->setGeometry(QRectF(400.25, 0, 100.125, 15.12));
    // This memo gets a data field and no text, so its effective text has to be derived from the
    // binding.
    bound->setDataField(QStringLiteral("frxDBDRows"), QStringLiteral("CODE"));
    bound->setHAlign(HAlign::Justify);
    master->add(std::move(bound));
    Band* column = page->addBand(BandType::Header, QStringLiteral("Header1"));
    column->setReprintOnNewPage(true);
    column->setHeight(15.11812);
}

TEST(ReportTemplate, SavesAndLoadsTheDesignWhole) {
    Fixture fixture;
    decorate(fixture.report);
    const QByteArray saved = fixture.report.saveToByteArray();
    EXPECT_TRUE(saved.contains("<TarvikReport version=\"1\""));

    // A full Fixture and not a bare Report, because the run further down needs datasets with the
    // names the design uses.
    Fixture loaded;
    loaded.report.loadFromByteArray(saved);
    // Saving the loaded design again exposes a setting lost while loading. One never written would
    // be absent from both sides, which is why single values are checked below.
    EXPECT_EQ(loaded.report.saveToByteArray(), saved);
    EXPECT_EQ(loaded.report.title(), QStringLiteral("Log & <prueba>"));
    EXPECT_FALSE(loaded.report.previewAllowEdit());
    // Three variables come from decorate and one, gStCodUsua, from the Fixture constructor. The
    // receiving report already had gStCodUsua, so loading must not leave it there twice.
    ASSERT_EQ(loaded.report.variables().size(), 4u);
    EXPECT_EQ(loaded.report.findVariable(QStringLiteral("gSmCodEmpr"))->value, QVariant(7LL));
    EXPECT_FALSE(loaded.report.findVariable(QStringLiteral("gStDefinicion"))->value.isValid());

    const ReportPage& page = *loaded.report.pages().at(0);
    EXPECT_EQ(page.orientation(), Orientation::Landscape);
    EXPECT_DOUBLE_EQ(page.bottomMarginMm(), 8.5);
    const auto* name = static_cast<const MemoView*>(
        page.findBand(QStringLiteral("PageHeader1"))->findObject(QStringLiteral("CompanyName")));
    EXPECT_EQ(name->text(), QStringLiteral("línea 1\n  [QryGnEmpre.\"NOM_EMPR\"] & <x>  "));
    EXPECT_DOUBLE_EQ(name->font().pointSizeF(), 6.5);
    EXPECT_TRUE(name->font().underline());
    EXPECT_EQ(name->frame().color, QColor(QStringLiteral("#336699")));
    EXPECT_EQ(name->stretchMode(), StretchMode::MaxHeight);
    const auto* bound = static_cast<const MemoView*>(
        page.findBand(QStringLiteral("MasterData1"))->findObject(QStringLiteral("Bound")));
    // The expression is built from the dataset and field names, in the same form as one typed into
    // a memo.
    EXPECT_EQ(bound->effectiveText(), QStringLiteral("[frxDBDRows.\"CODE\"]"));
    EXPECT_DOUBLE_EQ(bound->geometry().left(), 400.25);
    EXPECT_TRUE(page.findBand(QStringLiteral("Header1"))->reprintOnNewPage());

    // The loaded design runs to the same pages as the original.
    fixture.fillRows(50);
    loaded.fillRows(50);
    fixture.report.prepareReport();
    loaded.report.prepareReport();
    ASSERT_EQ(loaded.report.preparedReport().pageCount(),
              fixture.report.preparedReport().pageCount());
    // The last page depends on how all rows before it were broken into pages, so a shift earlier
    // in the run tends to show here.
    const auto& a = fixture.report.preparedReport().pages.back().items;
    const auto& b = loaded.report.preparedReport().pages.back().items;
    // This must stop the test on a mismatch, since the loop indexes b by the size of a.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (const auto* text = std::get_if<PreparedText>(&a[i])) {
            // std::get throws if the item in b is of another kind, which fails the test. Items
            // other than text are compared by count alone.
            EXPECT_EQ(text->lines, std::get<PreparedText>(b[i]).lines);
            EXPECT_EQ(text->rect, std::get<PreparedText>(b[i]).rect);
        }
    }
}

TEST(ReportTemplate, FilesRoundTrip) {
    QTemporaryDir dir;
    Fixture fixture;
    decorate(fixture.report);
    const QString path = dir.filePath(QStringLiteral("log.xml"));
    fixture.report.saveToFile(path);
    // A bare Report without datasets is enough here: loading does not need them, and the equal
    // bytes show that they are not part of the template.
    Report loaded;
    loaded.loadFromFile(path);
    EXPECT_EQ(loaded.saveToByteArray(), fixture.report.saveToByteArray());
    const QString missing = dir.filePath(QStringLiteral("none.xml"));
    try {
        loaded.loadFromFile(missing);
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below never sees it.
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("No fue posible abrir el archivo %1").arg(missing));
    }
}

struct Bad {
    const char* xml;
    // The whole expected message in UTF-8. It is also what NameFrom receives to name the test
    // case.
    const char* message;
};

class BadTemplates : public ::testing::TestWithParam<Bad> {};

// Starts from a filled design, so a load that cleared or half replaced it before failing would
// change the saved bytes.
TEST_P(BadTemplates, AreRefusedAndLeaveTheDesignAsItWas) {
    Fixture fixture;
    decorate(fixture.report);
    const QByteArray before = fixture.report.saveToByteArray();
    try {
        fixture.report.loadFromByteArray(QByteArray(GetParam().xml));
        FAIL() << "accepted " << GetParam().xml;
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().message));
    }
    EXPECT_EQ(fixture.report.saveToByteArray(), before);
}

// The cases go from the outside in: empty document, wrong root, missing version, unsupported
// version, then errors inside a page. The messages for the unsupported version and the unknown
// band type carry no line number.
INSTANTIATE_TEST_SUITE_P(
    Xml, BadTemplates,
    ::testing::Values(
        Bad{"", "La plantilla del reporte no es válida: documento vacío (línea 1)"},
        Bad{"<Other version=\"1\"/>",
            "La plantilla del reporte no es válida: se esperaba <TarvikReport> (línea 1)"},
        Bad{"<TarvikReport/>", "La plantilla del reporte no es válida: versión ausente (línea 1)"},
        Bad{"<TarvikReport version=\"2\"/>",
            "La plantilla del reporte es de una versión no soportada: 2"},
        Bad{"<TarvikReport version=\"1\"><Page><Band type=\"Summary\"/></Page></TarvikReport>",
            "La plantilla del reporte no es válida: tipo de banda \"Summary\" desconocido"},
        Bad{"<TarvikReport version=\"1\"><Page paperWidth=\"ancho\"/></TarvikReport>",
            "La plantilla del reporte no es válida: número no válido en paperWidth: \"ancho\" "
            "(línea 1)"}),
    tarvik::test::NameFrom<&Bad::message>());

TEST(ReportTemplate, TruncatedXmlIsRefused) {
    Report report;
    try {
        report.loadFromByteArray("<TarvikReport version=\"1\"><Page name=\"P\">");
        FAIL();
    } catch (const Exception& error) {
        // Only the common beginning is compared; the detail of the parse error is left open and
        // printed if the check fails.
        EXPECT_TRUE(
            error.message().startsWith(QStringLiteral("La plantilla del reporte no es válida: ")))
            << error.message().toStdString();
    }
    // The Page element was opened before the input ended, yet no page may remain in the report.
    EXPECT_TRUE(report.pages().empty());
}

} // namespace
} // namespace tarvik::report::test
