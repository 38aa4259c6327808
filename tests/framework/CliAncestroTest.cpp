#include "framework/CliAncestro.h"
#include "platform/db/ClientDataSet.h"

#include "support/ScopedServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// A property-bearing control, as the panels and edits of the forms are.
class ColouredBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE setColor)

public:
    using QWidget::QWidget;
    int Color() const { return m_color; }
    void setColor(int color) { m_color = color; }

private:
    int m_color = 7;
};

TEST(TFrmCliAncestro, ExportWithDetailCreatesTheListOnFirstUse) {
    gLsDatasetExportar.reset();
    TFrmCliAncestro form;
    TClientDataSet data;
    form.ExportarConDetalle_Eliminar(&data);
    EXPECT_FALSE(gLsDatasetExportar);
    form.ExportarConDetalle_Agregar(&data, QStringLiteral("Datos"), nullptr);
    ASSERT_TRUE(gLsDatasetExportar);
    EXPECT_EQ(gLsDatasetExportar->Count(), 1);
    form.ExportarConDetalle_Eliminar(&data);
    EXPECT_EQ(gLsDatasetExportar->Count(), 0);
    gLsDatasetExportar.reset();
}

struct CopyCase {
    const char* s;
    const char* a;
    const char* b;
    bool include;
    const char* expected;
};

class CopyFromToTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyFromToTest, ReturnsThePartBetweenTheMarkers) {
    const CopyCase& c = GetParam();
    TFrmCliAncestro form;
    EXPECT_EQ(form.CopyFromTo(QString::fromUtf8(c.s), QString::fromUtf8(c.a),
                              QString::fromUtf8(c.b), c.include),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Markers, CopyFromToTest,
    ::testing::Values(CopyCase{"todo el texto", "[BOF]", "[EOF]", false, "todo el texto"},
                      CopyCase{"todo el texto", "[BOF]", "[EOF]", true, "todo el texto"},
                      CopyCase{"uno (dos) tres", "(", ")", false, "dos"},
                      CopyCase{"uno (dos) tres", "(", ")", true, "(dos)"},
                      CopyCase{"uno (dos) tres", "[BOF]", " (", false, "uno"},
                      CopyCase{"uno (dos) tres", ") ", "[EOF]", false, "tres"},
                      CopyCase{"uno (dos) tres", "[", "]", false, ""},
                      CopyCase{"a)b(c", "(", ")", false, ""}));

TEST(TFrmCliAncestro, ValOfVarArrayPrefersAPresentElementOverTheDefault) {
    const QVariant array = QVariantList{1, QVariant(), QStringLiteral("x")};
    EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(array, 0, 9), QVariant(1));
    EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(array, 1, 9), QVariant(9));
    EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(array, 3, 9), QVariant(9));
    EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(array, 2), QVariant(QStringLiteral("x")));
    EXPECT_FALSE(TFrmCliAncestro::ValOfVarArray(array, 1).isValid());
    EXPECT_EQ(TFrmCliAncestro::ValOfVarArray(QVariant(5), 0, 9), QVariant(9));
}

TEST(TFrmCliAncestro, InputOptionSelectOffersTrimmedOptionsAndAnswersMinusOneWhenCancelled) {
    test::ScopedDialogScript dialogs;
    dialogs << DialogAnswer::option(1) << DialogAnswer::cancel(DialogKind::Option);
    const QStringList options{QStringLiteral(" Uno "), QStringLiteral("Dos"),
                              QStringLiteral("Tres")};
    EXPECT_EQ(TFrmCliAncestro::InputOptionSelect(QStringLiteral(" Exportar "), options, 5, {}), 1);
    EXPECT_EQ(TFrmCliAncestro::InputOptionSelect(QStringLiteral("Exportar"), options, 0,
                                                 QStringLiteral(" Elija ")),
              -1);
    const auto& calls = dialogs->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, QStringLiteral("Exportar"));
    EXPECT_EQ(calls[0].text, QStringLiteral("Seleccione una opción"));
    EXPECT_EQ(calls[0].options,
              (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")}));
    EXPECT_EQ(calls[1].text, QStringLiteral("Elija"));
}

TEST(TFrmCliAncestro, PropagateEnableReachesEveryControlAndColoursTheOnesWithColor) {
    ColouredBox outer;
    auto* inner = new ColouredBox(&outer);
    auto* label = new QLabel(inner);
    auto* edit = new QLineEdit(inner);
    TFrmCliAncestro::PropagateEnable(&outer, false, 1, 2);
    EXPECT_FALSE(outer.isEnabled());
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(outer.Color(), 2);
    EXPECT_EQ(inner->Color(), 2);
    TFrmCliAncestro::PropagateEnable({&outer}, true, TFrmCliAncestro::clNone,
                                     TFrmCliAncestro::clNone);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(inner->Color(), 2);
}

TEST(TFrmCliAncestro, CenterControlAndPageTabs) {
    QWidget parent;
    parent.resize(201, 101);
    QWidget child(&parent);
    child.setGeometry(3, 4, 50, 21);
    TFrmCliAncestro::CenterControl(&child, &parent, false);
    EXPECT_EQ(child.pos(), QPoint(100 - 25, 4));
    TFrmCliAncestro::CenterControl(&child, &parent, true);
    EXPECT_EQ(child.pos(), QPoint(75, 50 - 10));

    QTabWidget pages;
    pages.addTab(new QWidget, QStringLiteral("A"));
    pages.addTab(new QWidget, QStringLiteral("B"));
    TFrmCliAncestro::SetPageControlTab(&pages, 1, true, true);
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_FALSE(pages.isTabVisible(0));
    EXPECT_TRUE(pages.isTabVisible(1));
}

} // namespace
} // namespace tarvik

#include "CliAncestroTest.moc"
