#pragma once

#include "Event.h"

#include <QCursor>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <map>

namespace tarvik {

// Screen cursors by the numbers the forms use; other numbers name cursors registered
// with setCursorImage.
enum class Cursor : int {
    Default = 0,
    Arrow = -2,
    HourGlass = -11,
    SQLWait = -17,
    HandPoint = -21,
};

// The one application object of the process: the owner of components that have no
// form, the title used as caption of message boxes, the current company (Tag), the
// exception and hint handlers, the terminate request and the screen cursor. It
// works without a display: the cursor is kept as a value and shown only when a GUI
// application exists.
class Application : public QObject {
    Q_OBJECT
public:
    static Application& instance();

    const QString& Title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Hint of the control under the mouse; OnHint fires when it changes.
    const QString& Hint() const { return m_hint; }
    void setHint(const QString& hint);
    Event<> OnHint;

    // Receives every exception that escapes an event handler. The exception is null
    // when what was thrown was not an exception object.
    Event<QObject*, const std::exception*> OnException;
    // Hands the exception to OnException; without a handler an EAbort is swallowed
    // and anything else is shown in an error box (and written to the standard error
    // output). A handler that throws in turn has its message written to the standard
    // error output.
    void handleException(const std::exception& e, QObject* sender = nullptr);
    void handleUnknownException(QObject* sender = nullptr);
    // Runs an event handler the way the platform does: whatever it throws goes to
    // handleException and stops there.
    void guarded(const std::function<void()>& handler, QObject* sender = nullptr);

    // Modal windows announce themselves so that forms can disable themselves.
    Event<> OnModalBegin;
    Event<> OnModalEnd;
    void ModalStarted() { OnModalBegin(); }
    void ModalFinished() { OnModalEnd(); }

    // Records the request and posts a quit to the event loop.
    void Terminate();
    bool isTerminated() const { return m_terminated; }
    // A host that starts the module again clears the previous request.
    void resetTerminated() { m_terminated = false; }

    // Lets pending events through (paints, timers, posted calls).
    void ProcessMessages();

    Cursor cursor() const { return m_cursor; }
    void setCursor(Cursor cursor);
    void setCursorImage(Cursor number, const QCursor& image);

private:
    explicit Application(QObject* parent);
    void applyCursor();

    QString m_title;
    int m_tag = 0;
    QString m_hint;
    bool m_terminated = false;
    Cursor m_cursor = Cursor::Default;
    bool m_overrideShown = false;
    std::map<int, QCursor> m_cursorImages;
};

// Shows a cursor for its own lifetime and puts the default cursor back however the
// scope is left.
class CursorGuard {
public:
    explicit CursorGuard(Cursor cursor = Cursor::HourGlass) {
        Application::instance().setCursor(cursor);
    }
    ~CursorGuard() { Application::instance().setCursor(Cursor::Default); }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;
};

} // namespace tarvik
