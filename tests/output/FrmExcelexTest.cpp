/*
 * Drives the field-choosing export dialog through synthesized mouse and key events and checks
 * which fields it offers, how entries travel between its two lists, how it resizes, and what
 * accepting or cancelling leads to. Most tests build one audited data set and install a driver
 * that takes the place of the modal run, so the export call returns as soon as the scripted clicks
 * are done. Such a driver has to exist before the export call, and results are copied out inside
 * its callback and compared afterwards. The key tests leave the modal loop in place and answer it
 * from timers; the caption test shows the dialog without exporting.
 */
#include "output/FrmExcelex.h"
#include "ExportSupport.h"
#include "controls/CodeLists.h"
#include "framework/dialogs/ModalForm.h"
#include "output/ExcelExport.h"
#include "platform/ui/SpeedButton.h"

#include "support/CaptionFit.h"
#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Delivers one left-button event at a position in the widget's own coordinates.
void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers) {
    // The last button argument is the set still held down after the event: none on a release, the
    // left one on a press or double click.
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      modifiers);
    // sendEvent handles the event before returning, so a stack object is enough and the next
    // statement already sees the effect.
    QApplication::sendEvent(widget, &event);
}

void click(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    mouse(widget, QEvent::MouseButtonPress, at, modifiers);
    mouse(widget, QEvent::MouseButtonRelease, at, modifiers);
}

// For buttons, where any point inside will do.
void click(QWidget* widget) {
    click(widget, widget->rect().center());
}

// Clicks an entry of a list as the user does, Ctrl held to add it to the highlighting.
void clickEntry(TQsListCodigo* list, int row, Qt::KeyboardModifiers modifiers) {
    // visualItemRect answers in viewport coordinates, so the events go to the viewport and not to
    // the list itself.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    click(list->viewport(), at, modifiers);
}

// Follows the order in which Qt reports a real double click: press, release, double click,
// release. The first pair also highlights the entry.
void doubleClickEntry(TQsListCodigo* list, int row) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    click(list->viewport(), at, Qt::NoModifier);
    mouse(list->viewport(), QEvent::MouseButtonDblClick, at, Qt::NoModifier);
    mouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoModifier);
}

// Shows the dialog offscreen, lets the test act on it as the user, and returns.
class DialogDriver {
public:
    // The handler captures this to count runs, so a driver must stay where it was constructed
    // while the override is in place.
    explicit DialogDriver(std::function<void(TFrmExcelex&)> act)
        : m_override([this, act](TForm& form) {
              // The form is shown before the test acts, because the clicks rely on item rectangles
              // and button geometry.
              ++shown;
              form.show();
              form.DoShow();
              act(static_cast<TFrmExcelex&>(form));
          }) {}
    int shown = 0;

private:
    ModalRunnerOverride m_override;
};

// One row with only the first two columns filled; the others stay null. The columns cover the
// cases the offer distinguishes: audit fields in upper and lower case (ACT_USUA, act_esta), a near
// miss (CAS_CONT), a blob, a memo, a hidden field and a calculated one.
std::unique_ptr<TClientDataSet> auditedData() {
    auto dataSet = makeDataSet(QStringLiteral("CdsTmp"),
                               {{"COD_EMPL", TFieldType::ftInteger, 0, "Código"},
                                {"NOM_EMPL", TFieldType::ftString, 40, "Nombre"},
                                {"ACT_USUA", TFieldType::ftString, 10, "Usuario"},
                                {"ACT_HORA", TFieldType::ftDateTime, 0, "Hora"},
                                {"act_esta", TFieldType::ftString, 1, "Estado"},
                                {"CAS_CONT", TFieldType::ftInteger, 0, "Casilla"},
                                {"FOT_EMPL", TFieldType::ftBlob, 0, "Foto"},
                                {"OBS_EMPL", TFieldType::ftMemo, 0, "Notas"},
                                {"OCU_LTO", TFieldType::ftString, 5, "Oculto"}},
                               {{1, QStringLiteral("ANA")}});
    dataSet->FieldByName(QStringLiteral("OCU_LTO"))->setVisible(false);
    // Added after the data set was created, so it comes last in the field order and therefore last
    // in the expected offers.
    new TField(dataSet.get(), QStringLiteral("CAL_CULO"), TFieldType::ftString, 10,
               TFieldKind::fkCalculated);
    return dataSet;
}

// The access flag picks the entry point: AccessExport when true, PStGn_CamposExp when false. The
// offered list is compared in order, not just as a set.
struct OfferCase {
    const char* name;
    const char* userType;
    bool access;
    QStringList offered;
};

class FrmExcelexOfferTest : public ::testing::TestWithParam<OfferCase> {};

TEST_P(FrmExcelexOfferTest, OffersTheVisibleFieldsTheUserMaySee) {
    auto dataSet = auditedData();
    QStringList offered;
    QStringList labels;
    QString caption;
    // Codes and labels are read separately, since the lists hold a field name and a display label
    // for each entry; their counts must agree.
    DialogDriver driver([&](TFrmExcelex& dialog) {
        offered = dialog.LstCdgDatos->Codigos().lines();
        labels = dialog.LstCdgDatos->Items().lines();
        caption = dialog.Caption();
        click(dialog.BitBtn2);
    });
    TFrmExcelex dialog;
    if (GetParam().access) {
        dialog.AccessExport(dataSet.get(), QString::fromLatin1(GetParam().userType));
        EXPECT_EQ(caption, u"TarviK YXM - Exportar MS Access");
    } else {
        dialog.PStGn_CamposExp(dataSet.get(), QString::fromLatin1(GetParam().userType));
        EXPECT_EQ(caption, u"TarviK YXM - Exportar Excel");
    }
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(offered, GetParam().offered);
    EXPECT_EQ(labels.size(), offered.size());
    EXPECT_FALSE(dialog.Accepted());
}

// What a user sees without restrictions, before any calculated field. FOT_EMPL (blob) and OCU_LTO
// (not visible) are missing here, while the memo OBS_EMPL stays.
const QStringList kAll = {QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"),
                          QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"),
                          QStringLiteral("act_esta"), QStringLiteral("CAS_CONT"),
                          QStringLiteral("OBS_EMPL")};
// The same list without the three audit fields. CAS_CONT remains, although its name resembles
// theirs.
const QStringList kNoAudit = {QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"),
                              QStringLiteral("CAS_CONT"), QStringLiteral("OBS_EMPL")};

// Types C and D lose the audit fields, and the comparison is case-sensitive, so "c" sees them.
// CAL_CULO is expected only for Excel. The lambda turns each case's name into the test name
// suffix, which must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Users, FrmExcelexOfferTest,
    ::testing::Values(
        OfferCase{"TypeCHidesAudit", "C", false,
                  kNoAudit + QStringList{QStringLiteral("CAL_CULO")}},
        OfferCase{"TypeDHidesAudit", "D", false,
                  kNoAudit + QStringList{QStringLiteral("CAL_CULO")}},
        OfferCase{"TypeASeesAll", "A", false, kAll + QStringList{QStringLiteral("CAL_CULO")}},
        OfferCase{"LowerCaseCIsNotC", "c", false, kAll + QStringList{QStringLiteral("CAL_CULO")}},
        OfferCase{"AccessLeavesOutCalculated", "A", true, kAll},
        OfferCase{"AccessTypeC", "C", true, kNoAudit}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FrmExcelex, HighlightedEntriesMoveInListOrderAndBackToTheEnd) {
    auto dataSet = auditedData();
    QStringList afterMove;
    QStringList availableAfterMove;
    QStringList afterBack;
    DialogDriver driver([&](TFrmExcelex& dialog) {
        // Highlighted in reverse order, row 2 and then row 0, to show that the move follows list
        // order: COD_EMPL arrives before ACT_USUA.
        clickEntry(dialog.LstCdgDatos, 2, Qt::NoModifier);      // ACT_USUA
        clickEntry(dialog.LstCdgDatos, 0, Qt::ControlModifier); // COD_EMPL
        click(dialog.SpdBttnAsociaUno);
        afterMove = dialog.LstCdgSeleccion->Codigos().lines();
        availableAfterMove = dialog.LstCdgDatos->Codigos().lines();
        // Entry 0 of the selection is COD_EMPL. It returns to the end of the available list, not
        // to its former first place.
        doubleClickEntry(dialog.LstCdgSeleccion, 0);
        afterBack = dialog.LstCdgSeleccion->Codigos().lines();
        EXPECT_EQ(dialog.LstCdgDatos->Codigos().lines().last(), u"COD_EMPL");
        EXPECT_EQ(dialog.LstCdgDatos->Items().lines().last(), u"Código");
        click(dialog.SpdBttnAsociaTodo);
        EXPECT_EQ(dialog.LstCdgDatos->count(), 0);
        // Seven fields from kAll plus CAL_CULO, including the one moved earlier and the one sent
        // back.
        EXPECT_EQ(dialog.LstCdgSeleccion->count(), 8);
        click(dialog.SpdBttnDisponerTodo);
        EXPECT_EQ(dialog.LstCdgSeleccion->count(), 0);
        click(dialog.BitBtn2);
    });
    TFrmExcelex dialog;
    dialog.PStGn_CamposExp(dataSet.get(), QStringLiteral("A"));
    EXPECT_EQ(afterMove, QStringList({QStringLiteral("COD_EMPL"), QStringLiteral("ACT_USUA")}));
    EXPECT_EQ(availableAfterMove.first(), u"NOM_EMPL");
    EXPECT_EQ(afterBack, QStringList({QStringLiteral("ACT_USUA")}));
}

TEST(FrmExcelex, LongerCaptionsGrowTheDialogInsteadOfBeingCut) {
    TFrmExcelex dialog;
    EXPECT_EQ(dialog.size(), QSize(432, 348));
    lengthenCaptions(dialog, QStringLiteral(" (texto traducido bastante más largo)"));
    dialog.show();
    settleLayouts();
    expectCaptionsShownWhole(dialog);
    // Only the width may give way to longer captions; the height keeps its initial 348.
    EXPECT_GT(dialog.width(), 432);
    EXPECT_EQ(dialog.height(), 348);
    // A single border: grown by its captions, never by the user.
    EXPECT_EQ(dialog.minimumSize(), dialog.size());
    EXPECT_EQ(dialog.maximumSize(), dialog.size());
}

TEST(FrmExcelex, AcceptingExportsTheChosenFieldsInTheChosenOrder) {
    TempProductFolder folder;
    ScopedShell shell;
    ScopedDialogScript dialogs;
    ScopedEnv program{"TARVIK_SPREADSHEET_APP", "hoja-de-calculo"};
    QTemporaryDir dir;
    auto dataSet = auditedData();
    DialogDriver driver([&](TFrmExcelex& dialog) {
        // Taking row 1 first leaves COD_EMPL at row 0 for the double click, so the chosen order,
        // NOM_EMPL then COD_EMPL, is the reverse of the data set's.
        clickEntry(dialog.LstCdgDatos, 1, Qt::NoModifier); // NOM_EMPL
        click(dialog.SpdBttnAsociaUno);
        doubleClickEntry(dialog.LstCdgDatos, 0); // COD_EMPL
        dialog.scExcelExport1->setFileName(dir.filePath(QStringLiteral("elegidos.xlsx")));
        click(dialog.BitBtn1);
    });
    TFrmExcelex dialog;
    dialog.PStGn_CamposExp(dataSet.get(), QStringLiteral("A"));
    EXPECT_TRUE(dialog.Accepted());
    // Row 1 holds the display labels and row 2 the data, on a sheet whose title ends in the data
    // set's object name. A missing cell makes at() throw, which fails the test.
    const auto cells = readWorkbook(dir.filePath(QStringLiteral("elegidos.xlsx")));
    EXPECT_EQ(cells.at(QStringLiteral("TarviK - CdsTmp!A1")).value, u"Nombre");
    EXPECT_EQ(cells.at(QStringLiteral("TarviK - CdsTmp!B1")).value, u"Código");
    EXPECT_EQ(cells.at(QStringLiteral("TarviK - CdsTmp!A2")).value, u"ANA");
    // The reader skips empty cells, so the absence of C1 means that no third heading was written.
    EXPECT_EQ(cells.count(QStringLiteral("TarviK - CdsTmp!C1")), 0u);
}

// The dialog lets an empty selection be accepted; the exception then comes out of PStGn_CamposExp
// to its caller.
TEST(FrmExcelex, AcceptingAnEmptySelectionReachesTheExportsMessage) {
    auto dataSet = auditedData();
    DialogDriver driver([&](TFrmExcelex& dialog) { click(dialog.BitBtn1); });
    TFrmExcelex dialog;
    try {
        dialog.PStGn_CamposExp(dataSet.get(), QStringLiteral("A"));
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // cannot swallow it.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u"Los campos a Exportar no han sido asignados.");
    }
}

struct KeyCase {
    const char* name;
    int key; // 0: the close box
    // Puts the focus on BitBtn2 before the key is sent, so that Return presses that button instead
    // of accepting.
    bool focusCerrar;
    bool accepted;
};

class FrmExcelexKeysTest : public ::testing::TestWithParam<KeyCase> {};

// The dialog run by the real modal runner, answered from a timer as a user would.
TEST_P(FrmExcelexKeysTest, EnterAcceptsEscapeAndTheCloseBoxCancel) {
    ScopedDialogScript dialogs;
    // Answers the save dialog that follows acceptance, so no file is written. The cancelling cases
    // never ask for it.
    dialogs << DialogAnswer::cancel(DialogKind::SaveFile);
    auto dataSet = auditedData();
    TFrmExcelex dialog;
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "no close box";
    bool wasModal = false;
    // Queued before the export call, because that call blocks until the dialog closes. Modality is
    // sampled here, while the dialog is still up.
    QTimer::singleShot(50, &dialog, [&] {
        wasModal = dialog.isVisible() && dialog.isModal();
        click(dialog.SpdBttnAsociaTodo);
        if (GetParam().key == 0) {
            dialog.close(); // what the window manager does for the close box
        } else {
            QWidget* target = dialog.LstCdgSeleccion;
            if (GetParam().focusCerrar) {
                dialog.BitBtn2->setFocus();
                target = dialog.BitBtn2;
            }
            // Qt reports the Enter key of the numeric pad with the keypad modifier, unlike Return.
            QTest::keyClick(target, Qt::Key(GetParam().key),
                            GetParam().key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }
    });
    // Closes the dialog should the keys not, so that the test ends.
    QTimer::singleShot(3000, &dialog, [&] { dialog.BitBtn2->click(); });
    // Runs the event loop in which the timers above fire. Both are bound to the dialog, so one
    // still pending is dropped when the dialog is destroyed.
    dialog.AccessExport(dataSet.get(), QStringLiteral("A"));
    EXPECT_TRUE(wasModal);
    // Accepted tells how this dialog was closed: it stays true even though the save dialog after
    // it was cancelled.
    EXPECT_EQ(dialog.Accepted(), GetParam().accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialogs->calls().size(), GetParam().accepted ? 1u : 0u)
        << "accepting goes on to the save dialog";
}

INSTANTIATE_TEST_SUITE_P(Keys, FrmExcelexKeysTest,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, false, true},
                                           KeyCase{"KeypadEnter", Qt::Key_Enter, false, true},
                                           KeyCase{"Escape", Qt::Key_Escape, false, false},
                                           KeyCase{"CloseBox", 0, false, false},
                                           KeyCase{"ReturnOnCerrar", Qt::Key_Return, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
