/*
 * Checks the one Application object that the whole program shares: its cursor, hint, terminated
 * flag and the route an exception takes to a handler or a dialog. Since every test works on the
 * same instance, what one sets would reach the next, and the fixture undoes the handlers, the
 * cursor and the flag after each. The tests need a live QGuiApplication, whose override cursor
 * they read and whose event loop they run.
 */
#include "platform/core/Application.h"

#include "platform/core/Exception.h"
#include "support/QtPrinters.h"
#include "support/ScopedServices.h"

#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tarvik;
using namespace Qt::StringLiterals;

namespace {

// Leaves the application's handlers as it found them.
class ApplicationTest : public ::testing::Test {
protected:
    // Handlers set by the tests capture locals by reference, so they must not outlive the test
    // body. Title, tag and hint are not put back; a test that relies on one sets it first.
    void TearDown() override {
        Application& app = Application::instance();
        app.OnException = nullptr;
        app.OnHint = nullptr;
        app.setCursor(Cursor::Default);
        app.resetTerminated();
    }
};

} // namespace

TEST_F(ApplicationTest, IsOneObjectOwnedByTheQtApplication) {
    Application& app = Application::instance();
    EXPECT_EQ(&app, &Application::instance());
    EXPECT_EQ(app.parent(), QCoreApplication::instance());
    app.setTitle(u"Bitácora de documentos"_s);
    app.setTag(12);
    EXPECT_EQ(Application::instance().Title(), u"Bitácora de documentos");
    EXPECT_EQ(Application::instance().Tag(), 12);
}

TEST_F(ApplicationTest, CursorGuardRestoresTheDefaultOnException) {
    Application& app = Application::instance();
    try {
        CursorGuard guard(Cursor::SQLWait);
        EXPECT_EQ(app.cursor(), Cursor::SQLWait);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        {
            CursorGuard inner(Cursor::HourGlass);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(app.cursor(), Cursor::Default) << "every guard ends on the default cursor";
        // The end of inner has already brought back the default cursor, although guard is still
        // alive. Without a new cursor here, the checks after the catch would hold even if
        // unwinding guard did nothing.
        app.setCursor(Cursor::HourGlass);
        throw EDatabaseError(u"falla"_s);
    } catch (const EDatabaseError&) {
    }
    EXPECT_EQ(app.cursor(), Cursor::Default);
    // The override must be gone altogether, not replaced by an arrow, or it would go on hiding the
    // cursors that widgets set themselves.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ApplicationTest, RegisteredCursorNumbersShowTheirImage) {
    Application& app = Application::instance();
    app.setCursorImage(Cursor(5), QCursor(Qt::WhatsThisCursor));
    app.setCursor(Cursor(5));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
    app.setCursor(Cursor::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ApplicationTest, ExceptionsReachTheHandlerWithTheirKind) {
    Application& app = Application::instance();
    QStringList seen;
    // Turns each call into a letter and the sender's name: C for EConvertError, X for another
    // std::exception, G for a null pointer, which is how a thrown value of any other type arrives.
    app.OnException = [&](QObject* sender, const std::exception* e) {
        QString kind = u"X"_s;
        if (!e) {
            kind = u"G"_s;
        } else if (dynamic_cast<const EConvertError*>(e)) {
            kind = u"C"_s;
        }
        seen.append(kind + u':' + (sender ? sender->objectName() : QString()));
    };
    QObject button;
    button.setObjectName(u"btnOk"_s);
    app.guarded([] { throw EConvertError(u"'x' no es una fecha válida"_s); }, &button);
    app.guarded([] { throw std::runtime_error("otra"); });
    app.guarded([] { throw 42; });
    // Nothing is thrown, so the handler is not called and the list stays at three entries.
    app.guarded([] {});
    EXPECT_EQ(seen, (QStringList{u"C:btnOk"_s, u"X:"_s, u"G:"_s}));
}

TEST_F(ApplicationTest, WithoutHandlerAbortIsSilentAndOthersAreShown) {
    // Static because a Qt message handler is a plain function pointer, and a lambda with captures
    // does not convert to one. It is cleared in case the test runs more than once in a process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.append(text); });
    test::ScopedDialogScript dialogs;
    Application& app = Application::instance();
    app.setTitle(u"Bitácora"_s);
    // Leaves neither a warning nor a dialog, while the plain Exception after it, also without a
    // handler, causes one of each.
    app.handleException(EAbort());
    app.handleException(Exception(u"Tipo de Usuario Invalido"_s));
    // When the handler itself throws, its own exception is logged: "doble" becomes a warning,
    // while "primera" is neither logged nor shown, so the dialog count stays at one.
    app.OnException = [](QObject*, const std::exception*) { throw std::runtime_error("doble"); };
    app.handleException(Exception(u"primera"_s));
    qInstallMessageHandler(previous);

    EXPECT_EQ(warnings, (QStringList{u"Tipo de Usuario Invalido"_s, u"doble"_s}));
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].type, MessageType::Error);
    EXPECT_EQ(dialogs->calls()[0].caption, u"Bitácora");
    EXPECT_EQ(dialogs->calls()[0].text, u"Tipo de Usuario Invalido");
    EXPECT_EQ(dialogs->calls()[0].buttons, Buttons::OK());
}

TEST_F(ApplicationTest, HintChangesFireOnHint) {
    Application& app = Application::instance();
    // Starts from a known hint before the handler is attached. Then only real changes count: to
    // "Guardar" (1), the same text again (still 1), back to empty (2).
    app.setHint(QString());
    int fired = 0;
    app.OnHint = [&] { ++fired; };
    app.setHint(u"Guardar"_s);
    app.setHint(u"Guardar"_s);
    app.setHint(QString());
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(app.Hint(), QString());
}

TEST_F(ApplicationTest, TerminateIsRecordedAndEndsTheEventLoop) {
    Application& app = Application::instance();
    EXPECT_FALSE(app.isTerminated());
    bool loopEnded = false;
    QTimer::singleShot(0, [&] { app.Terminate(); });
    QTimer::singleShot(0, [&] {
        // Runs after the request, still inside the loop the posted quit ends.
        loopEnded = true;
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(loopEnded);
    // The flag outlasts the event loop and stays set until resetTerminated.
    EXPECT_TRUE(app.isTerminated());
    app.resetTerminated();
    EXPECT_FALSE(app.isTerminated());
}

TEST_F(ApplicationTest, ProcessMessagesRunsPostedCalls) {
    bool ran = false;
    // A queued call is only posted, even on the same thread, so ran stays false until
    // ProcessMessages handles the queue.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    Application::instance().ProcessMessages();
    EXPECT_TRUE(ran);
}
