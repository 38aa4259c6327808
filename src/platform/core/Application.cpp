/*
 * Holds the process-wide application object and the last stop for exceptions that escape event
 * handlers. Code run through guarded() has its exceptions sent to the assigned OnException handler
 * or, without one, to the log and an error box. The same object posts the quit request, pumps
 * events and maps cursor numbers to one Qt override cursor, doing without each of these when no
 * suitable Qt application exists.
 */
#include "Application.h"

#include "DialogService.h"
#include "Exception.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <memory>

namespace tarvik {

namespace {

// What the platform does with an exception nobody handles: an error box with the
// application's title, and a line on the standard error output for the log.
void showStandardMessage(const QString& message) {
    // The "%s" format keeps percent signs in the message from being read as format codes.
    qWarning("%s", qUtf8Printable(message));
    MessageBox(message, Application::instance().Title(), MessageType::Error, Buttons::OK());
}

} // namespace

Application::Application(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Application"));
}

// The QPointer clears itself when the Qt application deletes its children, so a later call creates
// a new object. One made before any Qt application exists stays in use after one appears.
Application& Application::instance() {
    static QPointer<Application> current;
    static std::unique_ptr<Application> withoutEventLoop;
    if (!current) {
        if (QCoreApplication* core = QCoreApplication::instance()) {
            // Owned by the Qt application, so the components it owns go with it.
            current = new Application(core);
        } else {
            withoutEventLoop.reset(new Application(nullptr));
            current = withoutEventLoop.get();
        }
    }
    return *current;
}

void Application::setHint(const QString& hint) {
    if (hint == m_hint) {
        return;
    }
    // Stored before the event fires, so a handler that reads Hint() gets the new text.
    m_hint = hint;
    OnHint();
}

void Application::handleException(const std::exception& e, QObject* sender) {
    // Every path in this branch returns: an assigned handler also receives EAbort, and the error
    // box is not used even when the handler throws.
    if (OnException) {
        try {
            OnException(sender, &e);
            return;
        } catch (const std::exception& inner) {
            qWarning("%s", inner.what());
            return;
        } catch (...) {
            qWarning("Excepción desconocida en el manejador de excepciones");
            return;
        }
    }
    if (dynamic_cast<const EAbort*>(&e)) {
        return;
    }
    showStandardMessage(QString::fromUtf8(e.what()));
}

void Application::handleUnknownException(QObject* sender) {
    if (OnException) {
        try {
            OnException(sender, nullptr);
        } catch (const std::exception& inner) {
            qWarning("%s", inner.what());
        } catch (...) {
            qWarning("Excepción desconocida en el manejador de excepciones");
        }
        return;
    }
    showStandardMessage(QStringLiteral("Excepción desconocida"));
}

// An empty handler throws std::bad_function_call, which is reported like any other exception.
void Application::guarded(const std::function<void()>& handler, QObject* sender) {
    try {
        handler();
    } catch (const std::exception& e) {
        handleException(e, sender);
    } catch (...) {
        handleUnknownException(sender);
    }
}

void Application::Terminate() {
    m_terminated = true;
    if (QCoreApplication* core = QCoreApplication::instance()) {
        // Queued, so the quit runs when the event loop reaches it and the calling handler can
        // finish first.
        QMetaObject::invokeMethod(
            core, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
}

void Application::ProcessMessages() {
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents();
    }
}

void Application::setCursor(Cursor cursor) {
    m_cursor = cursor;
    applyCursor();
}

// Replacing the image of the cursor in use shows it at once. Numbers named in the enum keep their
// built-in treatment in applyCursor(), whatever is registered here.
void Application::setCursorImage(Cursor number, const QCursor& image) {
    m_cursorImages[int(number)] = image;
    if (m_cursor == number) {
        applyCursor();
    }
}

// Qt stacks override cursors, so at most one entry is kept and m_overrideShown tells whether it is
// there. HourGlass, then SQLWait, then Default gives one set, one change and one restore.
void Application::applyCursor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    if (m_cursor == Cursor::Default) {
        if (m_overrideShown) {
            QGuiApplication::restoreOverrideCursor();
            m_overrideShown = false;
        }
        return;
    }
    QCursor shape;
    switch (m_cursor) {
    case Cursor::Arrow:
        shape = QCursor(Qt::ArrowCursor);
        break;
    case Cursor::HourGlass:
        shape = QCursor(Qt::WaitCursor);
        break;
    case Cursor::SQLWait:
        shape = QCursor(Qt::BusyCursor);
        break;
    case Cursor::HandPoint:
        shape = QCursor(Qt::PointingHandCursor);
        break;
    // A number with no registered image shows the arrow.
    default: {
        const auto found = m_cursorImages.find(int(m_cursor));
        shape = found == m_cursorImages.end() ? QCursor(Qt::ArrowCursor) : found->second;
        break;
    }
    }
    if (m_overrideShown) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        m_overrideShown = true;
    }
}

} // namespace tarvik
