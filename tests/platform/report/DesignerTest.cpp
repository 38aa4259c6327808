/*
 * Drives the report designer through simulated mouse and keyboard input and then checks the report
 * it was opened on. Inside the designer the tests look at its working report; after it closes they
 * look at the fixture's report, which must show the changes if the designer was accepted and be
 * unchanged if it was cancelled. Positions are derived from the canvas's own rectangles, so clicks
 * land on the intended band or object.
 */
#include "ReportFixture.h"

#include "platform/report/DesignCanvas.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "support/FormInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace tarvik::report::test {
namespace {

using tarvik::test::mouseClick;
using tarvik::test::mouseDrag;
using tarvik::test::pressKey;

// The list page of the fixture, opened in the designer; body drives the designer and
// closes it.
class Designer : public ::testing::Test {
protected:
    Designer() {
        fixture.fillRows(3);
        addListPage(fixture.report);
        // Answers every value the report asks for through this event with the same text.
        fixture.report.OnGetValue = [](const QString&, QVariant& value) { value = u"ANA"_qs; };
    }

    // The override must exist before execute is called, since it is what hands the designer to the
    // body. The result is true when the body closed the designer with BtnAceptar and false with
    // BtnCancelar.
    bool design(const std::function<void(ReportDesigner&)>& body) {
        DesignerRunnerOverride runner([&](ReportDesigner& d) {
            d.show();
            body(d);
        });
        return ReportDesigner::execute(fixture.report, nullptr);
    }

    // The report is a parameter because the same band exists twice: pass d.work() while designing
    // and fixture.report afterwards.
    Band* band(Report& report, const char* name) {
        return report.findPage(QStringLiteral("Page1"))->findBand(QString::fromLatin1(name));
    }

    Fixture fixture;
};

TEST_F(Designer, BandHeightFollowsItsLowerEdge) {
    EXPECT_TRUE(design([&](ReportDesigner& d) {
        Band* master = band(d.work(), "MasterData1");
        const QRect area = d.canvas()->bandRect(master);
        // The part of the edge no object covers: right of the row memo.
        const QPoint edge(area.left() + 600, area.top() + 20);
        // The grabbed point lies 20 below the band's top, on its lower edge, so dragging it down
        // by 12 gives a height of 32.
        mouseDrag(d.canvas(), edge, edge + QPoint(0, 12));
        EXPECT_EQ(d.selectedBand(), master);
        EXPECT_NEAR(d.SpnAlturaBanda->value(), 32, 0.01);
        mouseClick(d.BtnAceptar);
    }));
    // Read from the fixture's report this time, to show that accepting carried the new height
    // over.
    EXPECT_NEAR(band(fixture.report, "MasterData1")->height(), 32, 0.01);
}

TEST_F(Designer, FieldMemoFontAlignmentAndPageComeFromThePanel) {
    EXPECT_TRUE(design([&](ReportDesigner& d) {
        Band* master = band(d.work(), "MasterData1");
        // The click lands away from the row memo, so it selects the band itself, and the new field
        // memo is then added to that band.
        mouseClick(d.canvas(), d.canvas()->bandRect(master).center() + QPoint(300, 0));
        EXPECT_EQ(d.selectedBand(), master);
        d.CmbCampo->setCurrentIndex(d.CmbCampo->findText(QStringLiteral("frxDBDRows.CODE")));
        mouseClick(d.BtnAgregarCampo);
        auto* added = dynamic_cast<MemoView*>(d.selectedObject());
        // A failed ASSERT returns from the lambda only; the checks after design still run.
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->dataField(), u"CODE");
        // The keys go to the panel's controls while the added memo is still selected, so size,
        // bold and alignment apply to it.
        d.SpnTamano->setFocus();
        pressKey(d.SpnTamano, Qt::Key_Up);
        pressKey(d.ChkNegrita, Qt::Key_Space, QStringLiteral(" "));
        d.CmbAlineacion->setFocus();
        pressKey(d.CmbAlineacion, Qt::Key_Down);
        // Move it right of the row memo with the keyboard.
        d.canvas()->setFocus();
        // The 45 presses bring the memo's left edge to the 450 checked below, clear of the row
        // memo.
        for (int i = 0; i < 45; ++i) {
            pressKey(d.canvas(), Qt::Key_Right, {}, Qt::ControlModifier);
        }
        d.CmbOrientacion->setFocus();
        pressKey(d.CmbOrientacion, Qt::Key_Down);
        mouseClick(d.BtnAceptar);
    }));
    Band* master = band(fixture.report, "MasterData1");
    ASSERT_EQ(master->objects().size(), 2u);
    // The added memo comes after the row memo the band already had, so it is the second object.
    const auto* code = static_cast<const MemoView*>(master->objects()[1].get());
    EXPECT_EQ(code->font().pointSizeF(), 9);
    EXPECT_TRUE(code->font().bold());
    EXPECT_EQ(code->hAlign(), HAlign::Center);
    EXPECT_NEAR(code->geometry().left(), 450, 0.01);
    EXPECT_EQ(fixture.report.findPage(QStringLiteral("Page1"))->orientation(),
              Orientation::Landscape);
    // Prepares the accepted report to show that the new memo is really bound to CODE: the value 2
    // of one of the three rows must be printed.
    fixture.report.prepareReport();
    QStringList texts;
    for (const PreparedItem& item : fixture.report.preparedReport().pages.at(0).items) {
        if (const auto* text = std::get_if<PreparedText>(&item)) {
            texts += text->lines;
        }
    }
    EXPECT_TRUE(texts.contains(u"2"_qs)) << texts.join(u'|').toStdString();
}

TEST_F(Designer, TabWalksTheObjectsAndDeleteRemovesOne) {
    EXPECT_TRUE(design([&](ReportDesigner& d) {
        d.canvas()->setFocus();
        pressKey(d.canvas(), Qt::Key_Tab);
        EXPECT_EQ(d.selectedObject()->name(), u"Logo");
        pressKey(d.canvas(), Qt::Key_Tab);
        // The object reached by the second Tab is not checked; the third one must be PageNumber.
        pressKey(d.canvas(), Qt::Key_Tab);
        EXPECT_EQ(d.selectedObject()->name(), u"PageNumber");
        pressKey(d.canvas(), Qt::Key_Delete);
        EXPECT_EQ(d.selectedObject(), nullptr);
        mouseClick(d.BtnAceptar);
    }));
    EXPECT_EQ(band(fixture.report, "PageHeader1")->findObject(QStringLiteral("PageNumber")),
              nullptr);
}

TEST_F(Designer, PreviewShowsTheEditedDesignAndCancelPutsTheOriginalBack) {
    // The saved form is compared byte for byte at the end, which catches a change to any saved
    // property and not just to the edited text.
    const QByteArray before = fixture.report.saveToByteArray();
    EXPECT_FALSE(design([&](ReportDesigner& d) {
        // Taken from the working report, because objectRect has to find the object that the canvas
        // is showing.
        ReportObject* row = band(d.work(), "MasterData1")->findObject(QStringLiteral("RowName"));
        mouseClick(d.canvas(), d.canvas()->objectRect(row).center());
        // Selecting everything first makes the typed text replace the old one instead of being
        // added to it.
        d.EdtTexto->selectAll();
        tarvik::test::typeText(d.EdtTexto, QStringLiteral("N [frxDBDRows.\"CODE\"]"));
        mouseClick(d.BtnVistaPrevia);
        // The preview is looked up among the designer's children while the designer is still open,
        // so it must reflect the edit before anything is accepted.
        ReportPreview* preview = d.findChild<ReportPreview*>();
        ASSERT_NE(preview, nullptr);
        bool found = false;
        for (const PreparedItem& item : preview->report().pages.at(0).items) {
            if (const auto* text = std::get_if<PreparedText>(&item)) {
                // The expression in brackets is evaluated per row, so the row with code 3 must
                // print exactly one line, "N 3".
                found = found || text->lines == QStringList{u"N 3"_qs};
            }
        }
        EXPECT_TRUE(found);
        mouseClick(d.BtnCancelar);
    }));
    EXPECT_EQ(fixture.report.saveToByteArray(), before);
}

} // namespace
} // namespace tarvik::report::test
