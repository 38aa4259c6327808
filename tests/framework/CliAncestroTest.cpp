/*
 * Tests the helpers of the form ancestor: the export list, text between markers, array values, the
 * option dialog, and the enabling, centring and paging of controls. The option dialog is tested in
 * three ways: with scripted answers, with a runner that inspects and clicks the built form, and
 * with the real modal loop answered by keys from a timer. The dialog service and runner overrides
 * are local objects, so they have to be declared before the call they affect. The export tests
 * share a global list and reset it themselves.
 */
#include "framework/CliAncestro.h"
#include "framework/dialogs/ModalForm.h"
#include "platform/core/QtDialogService.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/RadioGroup.h"

#include "support/ParamName.h"
#include "support/ScopedServices.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// A property-bearing control, as the panels and edits of the forms are.
class ColouredBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE setColor)

public:
    using QWidget::QWidget;
    // Q_PROPERTY makes the colour reachable by name through the meta-object. As the class is
    // declared in a .cpp with Q_OBJECT, the file has to include its own .moc at the end.
    int Color() const { return m_color; }
    void setColor(int color) { m_color = color; }

private:
    // Differs from the colours 1 and 2 used in the test below, so a box that was never coloured is
    // noticed.
    int m_color = 7;
};

// Removing a dataset when there is no list must not create one. Adding creates it, and removing
// the last entry leaves an empty list in place. The global is reset at both ends so that no
// pointer to the local dataset outlives the test.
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

// Text s is searched for the part between markers a and b, and include says whether the markers
// themselves are returned.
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

// [BOF] and [EOF] stand for the start and end of the text and add nothing to the result, even when
// markers are included. A marker that is not found gives an empty string. So does a)b(c, where
// both markers occur but the closing one comes first.
INSTANTIATE_TEST_SUITE_P(
    Markers, CopyFromToTest,
    ::testing::Values(CopyCase{"todo el texto", "[BOF]", "[EOF]", false, "todo el texto"},
                      CopyCase{"todo el texto", "[BOF]", "[EOF]", true, "todo el texto"},
                      CopyCase{"uno (dos) tres", "(", ")", false, "dos"},
                      CopyCase{"uno (dos) tres", "(", ")", true, "(dos)"},
                      CopyCase{"uno (dos) tres", "[BOF]", " (", false, "uno"},
                      CopyCase{"uno (dos) tres", ") ", "[EOF]", false, "tres"},
                      CopyCase{"uno (dos) tres", "[", "]", false, ""},
                      CopyCase{"a)b(c", "(", ")", false, ""}),
    [](const ::testing::TestParamInfo<CopyCase>& row) {
        // The suffix separates rows that differ only in include, such as the first two.
        return test::paramName(QString::fromUtf8(row.param.s) + u' ' +
                                   QString::fromUtf8(row.param.a) + u' ' +
                                   QString::fromUtf8(row.param.b) +
                                   (row.param.include ? QStringLiteral(" incluidos") : QString()),
                               row.index);
    });

// The default replaces an element that is invalid (index 1) or past the end (index 3 of three).
// Without a default the answer is an invalid QVariant. A plain 5 is not an array, so even index 0
// gives the default.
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
    // The answers are used in order: the first call gets option 1, the second is cancelled.
    dialogs << DialogAnswer::option(1) << DialogAnswer::cancel(DialogKind::Option);
    const QStringList options{QStringLiteral(" Uno "), QStringLiteral("Dos"),
                              QStringLiteral("Tres")};
    // The default 5 is out of range for three options, yet the chosen index still comes back.
    EXPECT_EQ(TFrmCliAncestro::InputOptionSelect(QStringLiteral(" Exportar "), options, 5, {}), 1);
    EXPECT_EQ(TFrmCliAncestro::InputOptionSelect(QStringLiteral("Exportar"), options, 0,
                                                 QStringLiteral(" Elija ")),
              -1);
    const auto& calls = dialogs->calls();
    // Fatal, because the lines below index both calls.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, QStringLiteral("Exportar"));
    // An empty prompt is replaced by this standard text, while the second call keeps its own
    // prompt, trimmed.
    EXPECT_EQ(calls[0].text, QStringLiteral("Seleccione una opción"));
    EXPECT_EQ(calls[0].options,
              (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")}));
    EXPECT_EQ(calls[1].text, QStringLiteral("Elija"));
}

// The option dialog as the user sees it: the runner stands where the user would, so
// nothing waits on a modal window.
struct OptionDialogSeen {
    // The members are copies taken while the dialog is up, so tests can check them after the call
    // has returned.
    QString name;
    QString caption;
    QRect group;
    QString groupCaption;
    QStringList items;
    // Neither an index nor the -1 of no selection, so a runner that never ran cannot pass for an
    // empty choice.
    int preselected = -2;
    QRect ok;
    QRect cancel;
    QSize client;
    bool okIsDefault = false;
};

// Builds the dialog through InputOptionSelect, records it in seen and returns the answer. A
// negative clickItem leaves the preselected option alone, and button is the object name of the
// button to press.
int runOptionDialog(const QStringList& options, int defaultIndex, const QString& prompt,
                    int clickItem, const char* button, OptionDialogSeen& seen) {
    // The desktop's own dialog service, as the module ships: it shows the built dialog.
    QtDialogService desktop;
    DialogServiceOverride service(desktop);
    // Takes the place of the modal loop: it shows the form itself, records it, clicks and returns
    // at once.
    ModalRunnerOverride runner([&](TForm& form) {
        form.show();
        seen.name = form.objectName();
        seen.caption = form.Caption();
        auto* group = form.findChild<TRadioGroup*>(QStringLiteral("rdgTipSele"));
        auto* ok = form.findChild<QPushButton*>(QStringLiteral("btnOk"));
        auto* cancel = form.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        // Inside the lambda a fatal failure leaves only the runner, and InputOptionSelect still
        // returns.
        ASSERT_TRUE(group && ok && cancel);
        seen.group = group->geometry();
        seen.groupCaption = group->Caption();
        seen.items = group->Items();
        seen.preselected = group->ItemIndex();
        seen.ok = ok->geometry();
        seen.cancel = cancel->geometry();
        seen.client = form.size();
        seen.okIsDefault = ok->isDefault();
        if (clickItem >= 0) {
            // Clicks near the left edge, because the middle of a wide radio button can lie beyond
            // its text, where a click does not count.
            QTest::mouseClick(group->button(clickItem), Qt::LeftButton, {}, QPoint(6, 6));
        }
        QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    });
    return TFrmCliAncestro::InputOptionSelect(QStringLiteral(" Exportar a Excel "), options,
                                              defaultIndex, prompt);
}

// Checks the layout for two options: a group 2 * 28 = 56 pixels high, with the buttons in a column
// to its right.
TEST(TFrmCliAncestro, OptionDialogIsBuiltAsTheFormsExpectIt) {
    OptionDialogSeen seen;
    const QStringList options{QStringLiteral(" Exportación estándar "), QStringLiteral("Detalle")};
    EXPECT_EQ(runOptionDialog(options, 0, {}, -1, "btnOk", seen), 0);
    EXPECT_EQ(seen.name, QStringLiteral("dlgInputSelect"));
    EXPECT_EQ(seen.caption, QStringLiteral("Exportar a Excel"));
    EXPECT_EQ(seen.groupCaption, QStringLiteral("Seleccione una opción"));
    EXPECT_EQ(seen.items,
              (QStringList{QStringLiteral("Exportación estándar"), QStringLiteral("Detalle")}));
    EXPECT_EQ(seen.preselected, 0);
    EXPECT_EQ(seen.group.topLeft(), QPoint(8, 8));
    EXPECT_EQ(seen.group.height(), 56) << "28 pixels an option";
    EXPECT_GE(seen.group.width(), 185);
    // QRect::right() is left + width - 1, so the 1 gives the true edge and the 8 is the gap.
    EXPECT_EQ(seen.ok, QRect(seen.group.right() + 1 + 8, 8, 75, 25));
    EXPECT_EQ(seen.cancel, QRect(seen.ok.left(), 8 + 25 + 8, 75, 25));
    EXPECT_TRUE(seen.okIsDefault);
    EXPECT_GE(seen.client.width(), 287);
    // The 24 is three gaps of 8: before the group, between group and button, and after the button.
    EXPECT_GE(seen.client.width(), seen.group.width() + 75 + 24);
    // With two options the content needs only 72 pixels, so the minimum of 102 applies.
    EXPECT_GE(seen.client.height(), std::max(102, 8 + 56 + 8));
}

TEST(TFrmCliAncestro, OptionDialogAnswersWhatTheUserClicks) {
    const QStringList three{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")};
    OptionDialogSeen seen;
    EXPECT_EQ(runOptionDialog(three, 5, QStringLiteral(" Elija "), -1, "btnOk", seen), -1)
        << "a default out of range selects nothing, and OK without a choice is -1";
    EXPECT_EQ(seen.preselected, -1);
    EXPECT_EQ(seen.groupCaption, QStringLiteral("Elija"));
    // Clicking an option makes up for the unusable default.
    EXPECT_EQ(runOptionDialog(three, 5, {}, 2, "btnOk", seen), 2);
    // Cancel wins over the option just clicked.
    EXPECT_EQ(runOptionDialog(three, 0, {}, 2, "btnCancel", seen), -1);
}

// The keyboard answers the dialog as its buttons do, shown by the real modal runner: Enter
// takes the selected option, Escape cancels.
TEST(TFrmCliAncestro, OptionDialogAnswersEnterAndEscape) {
    // No runner is replaced here, so InputOptionSelect blocks in its modal loop and the keys have
    // to come from a timer that fires inside it.
    QtDialogService desktop;
    DialogServiceOverride service(desktop);
    const QStringList three{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")};
    struct KeyCase {
        QList<Qt::Key> keys;
        int expected;
    };
    // Option 1 is preselected in each case, so Down moves to 2 before Return accepts it.
    for (const KeyCase& c :
         {KeyCase{{Qt::Key_Return}, 1}, KeyCase{{Qt::Key_Enter}, 1},
          KeyCase{{Qt::Key_Down, Qt::Key_Return}, 2}, KeyCase{{Qt::Key_Escape}, -1}}) {
        bool answered = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // Ticks that come before the dialog is up, or while another modal window is, do
            // nothing and wait for the next one.
            if (answered || !dialog || dialog->objectName() != u"dlgInputSelect") {
                return;
            }
            // Set before the keys are sent, so a later tick cannot answer twice.
            answered = true;
            user.stop();
            auto* group = dialog->findChild<TRadioGroup*>(QStringLiteral("rdgTipSele"));
            ASSERT_NE(group, nullptr);
            // Focus starts on the selected option, because Down moves from the radio button that
            // holds it.
            QWidget* focus = group->button(group->ItemIndex());
            focus->setFocus();
            // Each key goes where the dialog's focus is, whether or not the window is active
            // when the machine is busy.
            for (const Qt::Key key : c.keys) {
                QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : focus, key);
            }
        });
        user.start(10);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] {
            // If the keys had no effect, hiding the dialog after ten seconds ends the modal loop,
            // and the case fails instead of hanging the run.
            if (QWidget* open = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the keys did not answer the dialog";
                open->hide();
            }
        });
        deadline.start(10000);
        EXPECT_EQ(TFrmCliAncestro::InputOptionSelect(QStringLiteral("Exportar"), three, 1, {}),
                  c.expected);
        // Tells a real answer from a call that returned without the dialog being seen.
        EXPECT_TRUE(answered);
    }
}

TEST(TFrmCliAncestro, OptionDialogWidensForALongOptionAndMovesTheButtons) {
    // Sixty of a very wide letter, to go well beyond the minimum group width of 185.
    const QString wide(60, QLatin1Char('W'));
    OptionDialogSeen seen;
    runOptionDialog({QStringLiteral("corta"), wide}, 1, {}, -1, "btnCancel", seen);
    // Measured with the application's font, so the expected width follows the machine the test
    // runs on.
    const int wideWidth = QFontMetrics(QApplication::font()).horizontalAdvance(wide);
    EXPECT_GT(seen.group.width(), 185);
    EXPECT_GE(seen.group.width(), wideWidth + 32 - 8) << "the option's width and its margin";
    // The buttons keep their gap of 8 from the group, so they move right as it widens.
    EXPECT_EQ(seen.ok.left(), seen.group.right() + 1 + 8);
    EXPECT_GE(seen.client.width(), seen.ok.right());
}

// The label and the edit have no Color property, so they are only enabled or disabled, however
// deep they lie.
TEST(TFrmCliAncestro, PropagateEnableReachesEveryControlAndColoursTheOnesWithColor) {
    ColouredBox outer;
    auto* inner = new ColouredBox(&outer);
    auto* label = new QLabel(inner);
    auto* edit = new QLineEdit(inner);
    // Disabling applies the last colour, 2, to the outer box and to the nested one.
    TFrmCliAncestro::PropagateEnable(&outer, false, 1, 2);
    EXPECT_FALSE(outer.isEnabled());
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(outer.Color(), 2);
    EXPECT_EQ(inner->Color(), 2);
    // This overload takes a list of controls. With clNone the boxes are enabled but keep the 2
    // they got when disabled.
    TFrmCliAncestro::PropagateEnable({&outer}, true, TFrmCliAncestro::clNone,
                                     TFrmCliAncestro::clNone);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(inner->Color(), 2);
}

// The odd sizes check the rounding: 201 / 2 - 50 / 2 gives 75 across, and 101 / 2 - 21 / 2 gives
// 40 down. With false the vertical position stays at 4.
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
    // Page 1 becomes current and the tab of the other page is hidden.
    TFrmCliAncestro::SetPageControlTab(&pages, 1, true, true);
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_FALSE(pages.isTabVisible(0));
    EXPECT_TRUE(pages.isTabVisible(1));
}

} // namespace
} // namespace tarvik

#include "CliAncestroTest.moc"
