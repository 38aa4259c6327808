#pragma once

// A user at the module's windows, for end-to-end tests.
//
//   UserAtDialogs user;
//   user.at(QStringLiteral("QQBE"), [](QWidget& qbe) {
//       user::type(find<QTableWidget>(&qbe, "StringGrid1"), ...);
//       user::click(find<QAbstractButton>(&qbe, "SpdBttnAceptar"));
//   });
//   user.answerBox(QMessageBox::YesRole);     // "Consulta Todos los Registros ?"
//   user.run([&] { user::click(qbe); });        // returns once the click has returned
//
// Each expectation answers, once and in order, the next window that opens with that object
// name (or the next message box; a window answered before may come again after another): its step
// runs from a timer, after the window has been shown by the module's own modal runner, and drives
// it with QTest key and mouse events. Every wait is bounded: a window nobody expected, a window
// still open after its step (and no other expectation pending), an expectation never met, or an
// action still running at the deadline fails the test with the texts the windows show, and the
// windows are closed so that the test ends.
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>

namespace tarvik::test {

// The first descendant of root (root itself included) named `name` of type T; a test
// failure naming what was missing, and nullptr, when there is none.
QObject* findNamedObject(QObject* root, const QString& name, const QMetaObject& type);
template <class T = QWidget>
T* find(QObject* root, const QString& name) {
    return static_cast<T*>(findNamedObject(root, name, T::staticMetaObject));
}
template <class T = QWidget>
T* find(QObject* root, const char* name) {
    return find<T>(root, QString::fromUtf8(name));
}

// A visible top-level window named `name` (or, for Qt's unnamed dialogs, of that class:
// "QFileDialog"); the active modal window for an empty name; or nullptr.
QWidget* openWindow(const QString& name);
// Waits at most timeoutMs for it; a failure naming it when it did not appear.
QWidget* waitForWindow(const QString& name, int timeoutMs = 10000);
// Waits at most timeoutMs for a condition, processing events.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// What the window shows: its title, then every visible label, button, group box,
// check box, line edit, text edit and message-box text below it, in order.
QStringList shownTexts(const QWidget* window);

// Whether the user sees the widget: it and every parent are shown, its window is on the
// screen and it has a size. With `why` the reason it is not.
bool isShown(const QWidget* widget, QString* why = nullptr);

// What a user does; each fails the test (and does nothing) when the widget is missing,
// not shown or disabled, since a user could not reach it either.
namespace user {
void click(QWidget* widget, QPoint at = QPoint());
void doubleClick(QWidget* widget, QPoint at = QPoint());
// Keys as typed on the keyboard into the focused widget.
void type(QWidget* widget, const QString& text);
void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The window closed as its title bar's close button closes it.
void closeWindow(QWidget* window);
// The message box's button of that role, clicked.
void clickRole(QMessageBox* box, QMessageBox::ButtonRole role);
// Opens the menu bar's entries along `path` (captions as shown, without "&") with the mouse
// and clicks the last one; a failure naming the entry that is missing, has no caption or
// is disabled. Run it inside UserAtDialogs::run when the entry opens a modal window.
void chooseMenu(QMenuBar* bar, const QStringList& path);
// The same in a context menu already open (the grid's, say).
void chooseMenu(QMenu* menu, const QStringList& path);
} // namespace user

// The captions of a menu's entries as the user sees them ("&" removed), separators left
// out; an entry without text shows as an empty string.
QStringList menuCaptions(const QMenu* menu);
QStringList menuCaptions(const QMenuBar* bar);
// The menu under the bar's entries along `path` (captions as shown), without opening it;
// a failure naming the entry missing, and nullptr.
QMenu* findMenu(const QMenuBar* bar, const QStringList& path);

class UserAtDialogs {
public:
    using Step = std::function<void(QWidget& window)>;

    // timeoutMs bounds run(); graceMs is how long a window may stay open with no
    // expectation left for it.
    explicit UserAtDialogs(int timeoutMs = 30000, int graceMs = 1500);
    ~UserAtDialogs();
    UserAtDialogs(const UserAtDialogs&) = delete;
    UserAtDialogs& operator=(const UserAtDialogs&) = delete;

    // The next window named `objectName` is answered by `step`.
    UserAtDialogs& at(const QString& objectName, Step step);
    // The next message box is answered by its button of `role` (its text is kept).
    UserAtDialogs& answerBox(QMessageBox::ButtonRole role);
    // The next message box is answered by `step`.
    UserAtDialogs& atBox(Step step);
    // Runs what opens the windows, answering them as expected, and returns once it has
    // returned (or the deadline passed). False when something failed.
    bool run(const std::function<void()>& action);

    // The texts of every message box seen, in order; and of every window answered.
    const QStringList& boxTexts() const { return m_boxTexts; }
    const QStringList& windowTexts() const { return m_windowTexts; }
    // Message boxes nobody expected are recorded and closed instead of failing the test.
    void tolerateBoxes(bool tolerate = true) { m_tolerateBoxes = tolerate; }

private:
    struct Expectation {
        QString name; // empty: a message box
        Step step;
    };
    void poll();
    void fail(const QString& why);
    void closeAll();

    int m_timeoutMs;
    int m_graceMs;
    std::deque<Expectation> m_expected;
    QList<QPointer<QWidget>> m_answered;
    QStringList m_boxTexts;
    QStringList m_windowTexts;
    QStringList m_failures;
    bool m_tolerateBoxes = false;
    bool m_running = false;
    bool m_deadlinePassed = false;
    qint64 m_started = 0;
    qint64 m_lastAnswer = 0;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leftOpen;
    qint64 m_leftOpenSince = 0;
};

} // namespace tarvik::test
