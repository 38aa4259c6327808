/*
 * Checks the tools menu that a master form builds: the captions and bitmaps of its entries, the
 * enabled state they take from the form's buttons, and what a click on them sets off. A test
 * reaches an entry by its position under Correo1, so adding or moving one entry breaks checks here
 * that have nothing else to do with it. Clicks end either in a button's OnClick or in a request to
 * the recording shell, which the calculator tests read back. The last tests cover hints under the
 * mouse and Tab order.
 */
#include "MasterFormFixture.h"

#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "support/RecordingShell.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>

namespace tarvik::test {
namespace {

// Lists one level only: submenus are not entered, and a separator comes out as "-".
QStringList captions(const TMenuItem* menu) {
    QStringList list;
    for (int i = 0; i < menu->Count(); ++i) {
        list.append(menu->Items(i)->Caption());
    }
    return list;
}

class ToolsMenuTest : public MasterFormTest {
protected:
    ScopedShell shell;
};

TEST_F(ToolsMenuTest, EightToolEntriesStandWhereTheTableMenusLookForThem) {
    TestMasterForm& f = start();
    ASSERT_EQ(captions(f.Correo1),
              (QStringList{"&Correo", "-", "&Reportes", "&Graficas", "Combinación con &Word", "-",
                           "&Sumatoria Columna", "Calculadora"}));
    // With nothing saved, each of these submenus holds just its three fixed entries.
    for (int position : {2, 3, 4}) {
        EXPECT_EQ(captions(f.Correo1->Items(position)),
                  (QStringList{"&Insertar", "&Eliminar", "E&ditar"}))
            << position;
    }
    EXPECT_EQ(f.Correo1->Items(5)->Count(), 0);
    // Positions 1 and 5 are left out because they are separators.
    for (int position : {0, 2, 3, 4, 6, 7}) {
        EXPECT_FALSE(f.Correo1->Items(position)->Bitmap().isNull()) << position;
    }
    EXPECT_EQ(captions(f.Exportar1),
              (QStringList{"Texto", "XML", "&Exportar a Excel", "Exportar a MS Acces&s"}));
    EXPECT_FALSE(f.zzz1->Visible());
    EXPECT_FALSE(f.N4->Visible());
    for (TMenuItem* item : {f.Copiar1, f.Pegar1, f.Cortar1, f.QBE1, f.Tabla1, f.Imprimir3,
                            f.PrepararPgina1, f.Imprimir1, f.Ayuda1}) {
        EXPECT_FALSE(item->Bitmap().isNull()) << item->objectName().toStdString();
    }
}

TEST_F(ToolsMenuTest, EntriesTakeTheButtonsEnabledStateOnceAtTheStart) {
    // The form is brought up by hand because the buttons must be disabled after DoCreate and
    // before DoShow.
    form = std::make_unique<TestMasterForm>();
    form->DoCreate();
    form->SpdBttnGraph->setEnabled(false);
    form->SpExportaExcel->setEnabled(false);
    form->DoShow();
    TestMasterForm& f = *form;
    EXPECT_FALSE(f.Correo1->Items(3)->Enabled());
    EXPECT_TRUE(f.Correo1->Items(2)->Enabled());
    EXPECT_FALSE(f.Exportar1->Items(2)->Enabled());
    EXPECT_TRUE(f.Exportar1->Items(3)->Enabled());
    // The state is copied once, not linked: enabling the button later leaves its entry disabled.
    f.SpdBttnGraph->setEnabled(true);
    EXPECT_FALSE(f.Correo1->Items(3)->Enabled());
}

TEST_F(ToolsMenuTest, ExportAndInsertEntriesRunTheirButtons) {
    TestMasterForm& f = start();
    QStringList clicked;
    for (TSpeedButton* button :
         {f.SpExportaExcel, f.spAccessExport, f.SpdBttnReportes, f.SpdBttnGraph, f.SpBAyuda}) {
        // Replacing the handlers keeps the real exports and dialogs from running and records which
        // button was reached, in click order.
        button->OnClick = [&clicked](QObject* sender) { clicked.append(sender->objectName()); };
    }
    f.Exportar1->Items(2)->Click();
    f.Exportar1->Items(3)->Click();
    for (int position : {2, 3, 4}) {
        // Items(0) is "&Insertar". The Word submenu at position 4 leads to SpBAyuda, so the
        // button's name gives no hint of it.
        f.Correo1->Items(position)->Items(0)->Click();
    }
    EXPECT_EQ(clicked, (QStringList{"SpExportaExcel", "spAccessExport", "SpdBttnReportes",
                                    "SpdBttnGraph", "SpBAyuda"}));
}

struct CalculatorCase {
    const char* name;
    QByteArray textos; // empty: no textos.ini at all
    QStringList expected;
};

class CalculatorTest : public ToolsMenuTest,
                       public ::testing::WithParamInterface<CalculatorCase> {};

TEST_P(CalculatorTest, StartsTheConfiguredProgramAsOneArgument) {
    if (!GetParam().textos.isEmpty()) {
        // The settings must be on disk before start(), so that the form finds them whenever it
        // reads them.
        folder.writeFile(QStringLiteral("Version/textos.ini"), GetParam().textos);
    }
    TestMasterForm& f = start();
    f.Correo1->Items(7)->Click();
    // zzz1 is a hidden entry that starts the same program, hence two equal requests.
    f.zzz1->Click();
    ASSERT_EQ(shell->requests().size(), 2u);
    for (const auto& request : shell->requests()) {
        EXPECT_EQ(request.kind, RecordingShell::Request::Kind::StartProgram);
        EXPECT_EQ(request.arguments, GetParam().expected);
    }
}

// A missing file and an empty value both fall back to gnome-calculator.
INSTANTIATE_TEST_SUITE_P(
    Settings, CalculatorTest,
    ::testing::Values(
        CalculatorCase{"NoSettingsFile", {}, {"gnome-calculator"}},
        CalculatorCase{"EmptySetting", "[HERRAMIENTAS]\nCalculadora=\n", {"gnome-calculator"}},
        CalculatorCase{"NamedProgram", "[HERRAMIENTAS]\nCalculadora=galculator\n", {"galculator"}},
        // A value that a command interpreter would split stays one program name.
        CalculatorCase{"ShellTextStaysOneArgument",
                       "[HERRAMIENTAS]\nCalculadora=xcalc; rm -rf ~\n",
                       {"xcalc; rm -rf ~"}}),
    [](const ::testing::TestParamInfo<CalculatorCase>& row) {
        return std::string(row.param.name);
    });

TEST_F(ToolsMenuTest, ACalculatorThatCannotStartIsReported) {
    // The text given by the shell has to reach the user unchanged.
    shell->setResult({false, QStringLiteral("No fue posible iniciar el programa")});
    TestMasterForm& f = start();
    f.Correo1->Items(7)->Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().message, QStringLiteral("No fue posible iniciar el programa"));
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

TEST_F(ToolsMenuTest, ToolButtonsAndTheDateFilterShowTheirHintWhileTheMouseIsOver) {
    TestMasterForm& f = start();
    f.show();
    for (TSpeedButton* button : {f.SpeedButton1, f.SpeedButton2, f.SpeedButton4, f.SpFiltroFecha}) {
        // The events are sent straight to the button, so the test does not depend on where the
        // real pointer is. sendEvent returns after the handler ran, which lets the caption be
        // checked at once.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(button, &enter);
        EXPECT_EQ(f.PD->Caption(), button->Hint()) << button->objectName().toStdString();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        EXPECT_NE(f.PD->Caption(), button->Hint());
    }
}

TEST_F(ToolsMenuTest, TabOutsideTheGridMovesTheFocusAndShiftTabGoesBack) {
    TestMasterForm& f = start();
    // Qt's default tab order follows creation, so "Primero" must be created before "Segundo". The
    // client widget owns both edits.
    auto* first = new QLineEdit(f.ScBFrm->client());
    first->setObjectName(QStringLiteral("Primero"));
    auto* second = new QLineEdit(f.ScBFrm->client());
    second->setObjectName(QStringLiteral("Segundo"));
    f.show();
    QApplication::setActiveWindow(&f);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(f.focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(f.focusWidget(), first);
}

} // namespace
} // namespace tarvik::test
