/*
 * Covers the dialogs reached through dialogService(), both the scripted service that answers from
 * a queue and the Qt one that opens real windows. While a ScopedDialogScript lives, its script is
 * the current service, so free functions such as MessageBox and InputQuery are answered and
 * recorded by it. The last test runs a real message box and presses its button from inside the
 * event loop, so it needs a QApplication.
 */
#include "platform/core/DialogService.h"

#include "platform/core/Application.h"
#include "platform/core/QtDialogService.h"
#include "support/QtPrinters.h"
#include "support/ScopedServices.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace Qt::StringLiterals;

TEST(ScriptedDialogService, AnswersInOrderAndRecordsEveryCall) {
    test::ScopedDialogScript script;
    // Each dialog takes the next answer in the queue, so the calls below must come in this same
    // order.
    script << DialogAnswer::press(DialogButton::Cancel) << DialogAnswer::input(u"SQL002"_s)
           << DialogAnswer::option(1) << DialogAnswer::file(u"/datos/nomina.xlsx"_s)
           << DialogAnswer::folder(u"/datos"_s) << DialogAnswer::pickColour(QColor(Qt::red))
           << DialogAnswer::cancel(DialogKind::SaveFile);

    EXPECT_EQ(MessageBox(u"Eliminar Registro ?"_s, u"Bitácora"_s, MessageType::Confirmation,
                         Buttons::OKCancel()),
              DialogButton::Cancel);
    QString name = u"SQL001"_s;
    EXPECT_TRUE(InputQuery(u"Renombrar"_s, u"Nombre"_s, name));
    EXPECT_EQ(name, u"SQL002");
    EXPECT_EQ(dialogService().selectOption(u"Exportar"_s, QString(),
                                           {u"Exportación estándar"_s, u"Detalle"_s}, 0),
              1);
    EXPECT_EQ(dialogService().saveFile(
                  {u"Guardar Como"_s, {}, {}, u"Libro (*.xlsx)|*.xlsx"_s, u"xlsx"_s}),
              u"/datos/nomina.xlsx"_s);
    EXPECT_EQ(dialogService().selectFolder(u"Carpeta"_s, u"/"_s), u"/datos"_s);
    EXPECT_EQ(dialogService().selectColour(Qt::white), QColor(Qt::red));
    // The answer used here was queued as a cancel of SaveFile, yet it serves openFile as well: the
    // call gives no file and is not counted as unexpected.
    EXPECT_EQ(dialogService().openFile({u"Archivo a Adicionar"_s, {}, u"/home"_s, {}, {}}),
              std::nullopt);

    const auto& calls = script->calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].kind, DialogKind::Message);
    EXPECT_EQ(calls[0].type, MessageType::Confirmation);
    EXPECT_EQ(calls[0].caption, u"Bitácora");
    EXPECT_EQ(calls[0].text, u"Eliminar Registro ?");
    EXPECT_EQ(calls[0].buttons, Buttons::OKCancel());
    EXPECT_EQ(calls[1].kind, DialogKind::Input);
    // The text the dialog was opened with, not the answer that InputQuery wrote into name.
    EXPECT_EQ(calls[1].value, u"SQL001");
    EXPECT_EQ(calls[2].options.size(), 2);
    EXPECT_EQ(calls[3].kind, DialogKind::SaveFile);
    EXPECT_EQ(calls[3].caption, u"Guardar Como");
    EXPECT_EQ(calls[6].kind, DialogKind::OpenFile);
    // For a file dialog, text holds the starting folder from the request.
    EXPECT_EQ(calls[6].text, u"/home");
    EXPECT_EQ(script->unexpectedCount(), 0);
    EXPECT_EQ(script->pendingAnswers(), 0);
}

TEST(ScriptedDialogService, UnexpectedDialogsAreRecordedAndCancelled) {
    test::ScopedDialogScript script;
    // Nothing is queued, so the script cancels by itself. Each function reports that in its own
    // way: MessageDlg with Cancel, Confirm and InputQuery with false, the latter leaving value as
    // it was.
    EXPECT_EQ(MessageDlg(u"¿Seguro?"_s, MessageType::Confirmation, Buttons::YesNoCancel()),
              DialogButton::Cancel);
    EXPECT_FALSE(
        Confirm(u"Desea Guardar La Nueva Configuración de Colores de La Grilla"_s, u"Bitácora"_s));
    ShowMessage(u"Listo"_s);
    QString value = u"sin cambio"_s;
    EXPECT_FALSE(InputQuery(u"C"_s, u"P"_s, value));
    EXPECT_EQ(value, u"sin cambio");

    script << DialogAnswer::input(u"no es un botón"_s);
    EXPECT_EQ(MessageDlg(u"Borrar"_s, MessageType::Warning, Buttons::OKCancel()),
              DialogButton::Cancel)
        << "an answer of another kind is not used";

    const auto& calls = script->calls();
    ASSERT_EQ(calls.size(), 5u);
    // Four dialogs found no answer, and the fifth found one of the wrong kind. Both count as
    // unexpected, and all five are still recorded.
    EXPECT_EQ(script->unexpectedCount(), 5);
    // MessageDlg takes no caption, so it comes from the message type, as "Advertencia" does for a
    // warning. ShowMessage uses the application's title instead.
    EXPECT_EQ(calls[0].caption, u"Confirmación");
    EXPECT_EQ(calls[1].buttons, Buttons::YesNo());
    EXPECT_EQ(calls[2].caption, Application::instance().Title());
    EXPECT_EQ(calls[4].caption, u"Advertencia");
}

TEST(ScriptedDialogService, OverrideRestoresThePreviousService) {
    IDialogService* before = &dialogService();
    {
        // Each script puts back the service it found when it was created, so nested scripts must
        // end in reverse order, as these blocks make them do.
        test::ScopedDialogScript outer;
        EXPECT_EQ(&dialogService(), &outer.script());
        {
            test::ScopedDialogScript inner;
            EXPECT_EQ(&dialogService(), &inner.script());
        }
        EXPECT_EQ(&dialogService(), &outer.script());
    }
    EXPECT_EQ(&dialogService(), before);
}

TEST(QtDialogService, FileFiltersBecomeQtFilters) {
    // The input alternates labels and patterns between bars, and Qt wants the entries joined by
    // two semicolons. A label that already shows its pattern in parentheses is kept as it is.
    EXPECT_EQ(qtFileFilter(u"Libro de Excel (*.xlsx)|*.xlsx"_s), u"Libro de Excel (*.xlsx)");
    EXPECT_EQ(qtFileFilter(u"Base de Datos Microsoft Access 2007 - 2013 (*.accdb)|*.accdb|"
                           u"Base de Datos Microsoft Access 2002-2003 (*.mdb)|*.mdb"_s),
              u"Base de Datos Microsoft Access 2007 - 2013 (*.accdb);;"
              u"Base de Datos Microsoft Access 2002-2003 (*.mdb)");
    // This label has no pattern of its own, so it is added in parentheses, with the semicolon
    // between the two patterns turned into a space.
    EXPECT_EQ(qtFileFilter(u"Texto|*.txt;*.csv"_s), u"Texto (*.txt *.csv)");
    EXPECT_EQ(qtFileFilter(QString()), QString());
}

TEST(QtDialogService, MessageBoxAnswersTheButtonPressedAndAnnouncesItself) {
    int modal = 0;
    Application& app = Application::instance();
    // Counts up when a dialog opens and down when it closes, so 1 while the box is shown and 0
    // afterwards prove that the two calls come in pairs.
    app.OnModalBegin = [&] { ++modal; };
    app.OnModalEnd = [&] { --modal; };
    // Presses "Sí" as soon as the box is up; checks again until it is.
    std::function<void()> press;
    QString shownText;
    int modalWhileShown = 0;
    // Kept in a named std::function so that the lambda can schedule itself again while no message
    // box is active.
    press = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(0, press);
            return;
        }
        shownText = box->text();
        // Copied while the box is open, since the counter is back at 0 by the time messageBox
        // returns.
        modalWhileShown = modal;
        for (QAbstractButton* button : box->buttons()) {
            // The ampersand marks the shortcut letter and is part of the text. If the label
            // changed and nothing matched, no button would be pressed and messageBox would go on
            // waiting.
            if (button->text() == u"&Sí") {
                button->click();
            }
        }
    };
    // Has to be queued before messageBox, which blocks until the box is answered; the timer then
    // fires in the loop that the box runs.
    QTimer::singleShot(0, press);
    QtDialogService dialogs;
    const DialogButton answer = dialogs.messageBox(
        {MessageType::Confirmation, u"Bitácora"_s, u"¿Continuar?"_s, Buttons::YesNo(), {}});
    // Both handlers refer to the local modal, and no fixture clears them here.
    app.OnModalBegin = nullptr;
    app.OnModalEnd = nullptr;
    EXPECT_EQ(answer, DialogButton::Yes);
    EXPECT_EQ(shownText, u"¿Continuar?");
    EXPECT_EQ(modalWhileShown, 1);
    EXPECT_EQ(modal, 0);
}
