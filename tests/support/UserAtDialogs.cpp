/*
 * Plays the user in front of a running interface: finds windows and widgets, checks that they can
 * be reached, and sends them mouse and key events through QTest. UserAtDialogs holds a queue of
 * expected windows, each with a step to perform. Its run starts a 10 ms timer and then calls the
 * action; modal loops opened by the action keep that timer firing, so poll can answer windows
 * while the action is still blocked. Problems are recorded as non-fatal test failures, and windows
 * in the way are closed so that the blocked action can return.
 */
#include "UserAtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace tarvik::test {

namespace {

QString describe(const QWidget* w) {
    if (!w) {
        return QStringLiteral("(none)");
    }
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

QString windowReport(const QWidget* w) {
    return describe(w) + QStringLiteral(" showing [") + shownTexts(w).join(QStringLiteral(" | ")) +
           u']';
}

// QTest delivers events straight to the widget it is given, so these checks keep a test from using
// something hidden or disabled. A refusal is a non-fatal failure: the caller skips its event and
// the test goes on.
bool reachable(QWidget* widget, const char* action) {
    if (!widget) {
        ADD_FAILURE() << "nothing to " << action << " (the widget was not found)";
        return false;
    }
    QString why;
    if (!isShown(widget, &why)) {
        ADD_FAILURE() << "cannot " << action << ' ' << describe(widget).toStdString() << ": "
                      << why.toStdString();
        return false;
    }
    if (!widget->isEnabled()) {
        ADD_FAILURE() << "cannot " << action << ' ' << describe(widget).toStdString()
                      << ": it is disabled";
        return false;
    }
    return true;
}

// The window is the modal one or one of its own windows, which its modality leaves
// usable (a preview opened by a modal form).
bool ownedBy(const QWidget* window, const QWidget* modal) {
    // The walk starts at the window itself, so a modal window counts as its own. Parents are
    // followed across window borders, which is how a preview created with the modal form as parent
    // is accepted.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (w == modal) {
            return true;
        }
    }
    return false;
}

// Closes a window as its close box would, then makes sure it is gone.
void closeWindow(QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        // reject is used instead of close because QMessageBox ignores a close request when it has
        // no escape button.
        box->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->reject();
    } else {
        w->close();
    }
    // A reject or closeEvent override may refuse. Hiding a QDialog also ends its exec loop, so the
    // code waiting on it gets control back.
    if (w->isVisible()) {
        w->hide();
    }
}

} // namespace

// Tries the root first and then all its descendants. Objects that have the name but another type
// are collected, so the failure can tell a wrong type from a missing name.
QObject* findNamedObject(QObject* root, const QString& name, const QMetaObject& type) {
    if (!root) {
        ADD_FAILURE() << "no window to look for " << type.className() << " \"" << name.toStdString()
                      << "\" in";
        return nullptr;
    }
    if (root->objectName() == name && root->metaObject()->inherits(&type)) {
        return root;
    }
    QStringList others;
    for (QObject* candidate : root->findChildren<QObject*>(name)) {
        if (candidate->metaObject()->inherits(&type)) {
            return candidate;
        }
        others << QString::fromLatin1(candidate->metaObject()->className());
    }
    ADD_FAILURE() << "no " << type.className() << " named \"" << name.toStdString() << "\" in "
                  << root->metaObject()->className() << " \"" << root->objectName().toStdString()
                  << '"'
                  << (others.isEmpty() ? std::string()
                                       : " (only " + others.join(u',').toStdString() + ")");
    return nullptr;
}

QWidget* openWindow(const QString& name) {
    // Without a name the question is simply which modal window is active now; the result may be
    // null and is not a failure here.
    if (name.isEmpty()) {
        return QApplication::activeModalWidget();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) {
            return w;
        }
    }
    // Qt's own dialogs have no name: their class names them ("QFileDialog").
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName().isEmpty() && w->isVisible() &&
            QLatin1String(w->metaObject()->className()) == name) {
            return w;
        }
    }
    return nullptr;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

QWidget* waitForWindow(const QString& name, int timeoutMs) {
    QWidget* found = nullptr;
    // The lambda stores the window as it tests for it, so the pointer returned is the one that
    // ended the wait. Event processing goes on during the wait, which lets the window open.
    waitUntil([&] { return (found = openWindow(name)) != nullptr; }, timeoutMs);
    if (!found) {
        ADD_FAILURE() << "no window \"" << name.toStdString() << "\" opened within " << timeoutMs
                      << " ms";
    }
    return found;
}

QStringList shownTexts(const QWidget* window) {
    QStringList texts;
    if (!window) {
        return texts;
    }
    if (!window->windowTitle().isEmpty()) {
        texts << window->windowTitle();
    }
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show if the window did, so texts on hidden
        // pages are left out while the window's own state does not matter.
        if (!w->isVisibleTo(window)) {
            continue;
        }
        QString text;
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            text = label->text();
        } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
            text = button->text();
        } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
            text = group->title();
        } else if (auto* line = qobject_cast<const QLineEdit*>(w)) {
            text = line->text();
        } else if (auto* edit = qobject_cast<const QTextEdit*>(w)) {
            text = edit->toPlainText();
        } else if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
            text = plain->toPlainText();
        }
        // Widgets of other kinds leave the text empty and are dropped here, as are blank labels.
        // The text is stored untrimmed, so comparisons must allow for surrounding spaces.
        if (!text.trimmed().isEmpty()) {
            texts << text;
        }
    }
    return texts;
}

// The checks go from the window down to the widget, and the first that fails supplies the reason.
// The why pointer is optional, so callers that need only the answer can pass null.
bool isShown(const QWidget* widget, QString* why) {
    const auto no = [why](const QString& reason) {
        if (why) {
            *why = reason;
        }
        return false;
    };
    if (!widget) {
        return no(QStringLiteral("it does not exist"));
    }
    const QWidget* window = widget->window();
    // QWidget's own flag is not enough: the native window must exist and be visible too.
    if (!window->isVisible() || !window->windowHandle() || !window->windowHandle()->isVisible()) {
        return no(QStringLiteral("its window %1 is not on the screen").arg(describe(window)));
    }
    if (!widget->isVisible()) {
        return no(QStringLiteral("it is hidden"));
    }
    if (widget->width() <= 0 || widget->height() <= 0) {
        return no(QStringLiteral("it has no size"));
    }
    if (window->isMinimized()) {
        return no(QStringLiteral("its window is minimized"));
    }
    return true;
}

namespace user {

void click(QWidget* widget, QPoint at) {
    if (reachable(widget, "click")) {
        // A null point means the centre, so (0, 0) cannot be used to ask for the top left corner.
        // For a widget of 40 by 20 the centre is (19, 9), because QRect counts its right and
        // bottom edges as 39 and 19.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                          at.isNull() ? widget->rect().center() : at);
    }
}

void doubleClick(QWidget* widget, QPoint at) {
    if (reachable(widget, "double-click")) {
        const QPoint p = at.isNull() ? widget->rect().center() : at;
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, p);
    }
}

void type(QWidget* widget, const QString& text) {
    if (!reachable(widget, "type into")) {
        return;
    }
    // A key may destroy the widget, for instance by closing its window. The QPointer then turns
    // null and the loop stops before sending the next character.
    QPointer<QWidget> root = widget;
    for (const QChar c : text) {
        // The first key may open an editor (a grid's cell): the rest go where the focus is
        // now, as long as it stays inside the widget.
        QWidget* target = root;
        QWidget* focus = QApplication::focusWidget();
        if (focus && root && (focus == root || root->isAncestorOf(focus))) {
            target = focus;
        }
        if (!target) {
            return;
        }
        if (c.unicode() < 128) {
            QTest::keyClick(target, char(c.unicode()));
        } else {
            // Not an ASCII key: sent as the text the keyboard gives for it.
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (reachable(widget, "press a key in")) {
        QTest::keyClick(widget, key, modifiers);
    }
}

void closeWindow(QWidget* window) {
    if (reachable(window, "close")) {
        window->close();
    }
}

// Takes the first button with exactly this role. Roles that look alike differ: a standard Ok
// button has AcceptRole, a standard Yes button has YesRole.
void clickRole(QMessageBox* box, QMessageBox::ButtonRole role) {
    if (!box) {
        ADD_FAILURE() << "no message box to answer";
        return;
    }
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role) {
            click(button);
            return;
        }
    }
    ADD_FAILURE() << "the message box \"" << box->text().toStdString()
                  << "\" has no button of role " << int(role);
    // This resolves to the closeWindow of this namespace, which checks reachability and sends an
    // ordinary close, not to the helper above that hides a window which refuses.
    closeWindow(box);
}

namespace {

// Turns an action's text into what the user reads. The doubled ampersand is parked as a control
// character while the mnemonic marks are removed: "&Save && E&xit" becomes "Save & Exit".
QString shownCaption(const QAction* action) {
    QString text = action->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

QAction* entry(const QList<QAction*>& actions, const QString& caption, const QString& where) {
    QStringList seen;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        // Case is ignored here. The first visible match decides: if it is disabled the search ends
        // with a failure, even when a later entry has the same caption.
        if (shownCaption(action).compare(caption, Qt::CaseInsensitive) == 0) {
            if (!action->isEnabled()) {
                ADD_FAILURE() << "the menu entry \"" << caption.toStdString() << "\" of "
                              << where.toStdString() << " is disabled";
                return nullptr;
            }
            return action;
        }
        seen << shownCaption(action);
    }
    ADD_FAILURE() << "no menu entry \"" << caption.toStdString() << "\" in " << where.toStdString()
                  << "; it shows [" << seen.join(QStringLiteral(" | ")).toStdString() << ']';
    return nullptr;
}

// Walks one menu level per caption. Each level must become visible within 5 seconds before its
// entries are looked up, since their geometry is needed for the click.
void chooseIn(QMenu* menu, const QStringList& path, const QString& where) {
    for (qsizetype i = 0; menu && i < path.size(); ++i) {
        if (!waitUntil([menu] { return menu->isVisible(); }, 5000)) {
            ADD_FAILURE() << "the menu " << where.toStdString() << " did not open";
            return;
        }
        QAction* action = entry(menu->actions(), path[i], where);
        if (!action) {
            menu->close();
            return;
        }
        if (i + 1 == path.size()) {
            // The last click may trigger an action that runs a modal window and returns much
            // later, so nothing is read from the menu afterwards.
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(action).center());
            return;
        }
        // Clicking an entry with a submenu opens it; the next round waits for that submenu to
        // show.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(action).center());
        menu = action->menu();
    }
}

} // namespace

void chooseMenu(QMenuBar* bar, const QStringList& path) {
    if (!reachable(bar, "open a menu of") || path.isEmpty()) {
        return;
    }
    QAction* top = entry(bar->actions(), path.first(), QStringLiteral("the menu bar"));
    if (!top) {
        return;
    }
    if (path.size() == 1 || !top->menu()) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
        return;
    }
    // The bar entry is clicked to open its menu, and the remaining captions are chosen inside it:
    // for {"File", "Open"} the call below gets {"Open"} and uses "File" to name the menu in
    // failures.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
    chooseIn(top->menu(), path.mid(1), path.first());
}

// Does not pop the menu up itself: the caller must have it open or on its way, as chooseIn waits
// for it to show.
void chooseMenu(QMenu* menu, const QStringList& path) {
    if (!menu) {
        ADD_FAILURE() << "no menu to choose from";
        return;
    }
    chooseIn(menu, path, menu->title().isEmpty() ? menu->objectName() : menu->title());
}

} // namespace user

// Reads the actions without opening the menu. A null menu gives an empty list and no failure.
QStringList menuCaptions(const QMenu* menu) {
    QStringList captions;
    for (const QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (!action->isSeparator() && action->isVisible()) {
            captions << user::shownCaption(action);
        }
    }
    return captions;
}

// Follows the captions through the action tree without opening anything. Unlike the choosing
// functions it compares case exactly and also accepts hidden or disabled entries. An empty path
// returns null without a failure.
QMenu* findMenu(const QMenuBar* bar, const QStringList& path) {
    QList<QAction*> actions = bar ? bar->actions() : QList<QAction*>();
    QMenu* menu = nullptr;
    for (const QString& caption : path) {
        menu = nullptr;
        for (QAction* action : actions) {
            if (!action->isSeparator() && user::shownCaption(action) == caption) {
                // The loop does not stop at a match, so among entries with the same caption the
                // last one decides.
                menu = action->menu();
            }
        }
        if (!menu) {
            ADD_FAILURE() << "no menu \"" << caption.toStdString() << "\" along "
                          << path.join(QStringLiteral(" > ")).toStdString();
            return nullptr;
        }
        actions = menu->actions();
    }
    return menu;
}

QStringList menuCaptions(const QMenuBar* bar) {
    QStringList captions;
    for (const QAction* action : bar ? bar->actions() : QList<QAction*>()) {
        if (!action->isSeparator() && action->isVisible()) {
            captions << user::shownCaption(action);
        }
    }
    return captions;
}

UserAtDialogs::UserAtDialogs(int timeoutMs, int graceMs)
    : m_timeoutMs(timeoutMs), m_graceMs(graceMs) {}

UserAtDialogs::~UserAtDialogs() = default;

// Expectations are answered strictly in the order they were added; returning the object allows
// calls to be chained.
UserAtDialogs& UserAtDialogs::at(const QString& objectName, Step step) {
    m_expected.push_back({objectName, std::move(step)});
    return *this;
}

UserAtDialogs& UserAtDialogs::answerBox(QMessageBox::ButtonRole role) {
    // The cast holds because poll gives a step without a window name only to a QMessageBox.
    return atBox([role](QWidget& w) { user::clickRole(qobject_cast<QMessageBox*>(&w), role); });
}

UserAtDialogs& UserAtDialogs::atBox(Step step) {
    m_expected.push_back({QString(), std::move(step)});
    return *this;
}

// The failure goes both to GoogleTest and to m_failures, whose growth tells run whether this run
// went well.
void UserAtDialogs::fail(const QString& why) {
    ADD_FAILURE() << why.toStdString();
    m_failures << why;
}

void UserAtDialogs::closeAll() {
    // Closing one modal window can uncover or open another, so this repeats; ten rounds bound it
    // if new ones keep coming.
    for (int round = 0; round < 10; ++round) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            break;
        }
        closeWindow(modal);
    }
    // Answered windows need not be modal, so those still visible are closed separately. The
    // QPointer skips the ones already destroyed.
    for (const QPointer<QWidget>& w : m_answered) {
        if (w && w->isVisible()) {
            closeWindow(w);
        }
    }
}

// One timer tick: it enforces the deadline, then tries to answer the next expectation, then judges
// the modal window that is in front. At most one window is answered per tick, and most paths
// return early so that the next tick sees the new state.
void UserAtDialogs::poll() {
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    const qint64 now = clock.elapsed();
    // run sets -1, so the time limit counts from the first tick and not from the call to run.
    if (m_started < 0) {
        m_started = now;
    }
    if (now - m_started > m_timeoutMs) {
        // The failure is reported once, but closeAll runs on every later tick too, because the
        // action may open further windows before it returns.
        if (!m_deadlinePassed) {
            m_deadlinePassed = true;
            QStringList open;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->isModal()) {
                    open << windowReport(w);
                }
            }
            QStringList pending;
            for (const Expectation& e : m_expected) {
                pending << (e.name.isEmpty() ? QStringLiteral("a message box") : e.name);
            }
            fail(QStringLiteral("still running after %1 ms; open: %2; never answered: %3")
                     .arg(m_timeoutMs)
                     .arg(open.join(QStringLiteral("; ")), pending.join(QStringLiteral(", "))));
        }
        closeAll();
        return;
    }
    if (!m_expected.empty()) {
        const Expectation& next = m_expected.front();
        QWidget* found = nullptr;
        // A message box expectation has no name and matches only when the active modal window is a
        // QMessageBox; any other window leaves found null.
        if (next.name.isEmpty()) {
            found = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        } else {
            found = openWindow(next.name);
        }
        // A window answered before may be answered again after another one; a window under
        // a modal one waits until the user can reach it.
        QWidget* modalNow = QApplication::activeModalWidget();
        // The same window is not taken twice in a row: A, B, A can be answered, while for A, A the
        // second step needs another window in between. The window must also be exposed, so that
        // events reach something already on screen.
        if (found && found != m_current && (!modalNow || ownedBy(found, modalNow)) &&
            found->windowHandle() && found->windowHandle()->isExposed()) {
            if (!m_answered.contains(found)) {
                m_answered << found;
            }
            m_current = found;
            // Texts are recorded before the step runs, since the step may change or close the
            // window.
            m_windowTexts << shownTexts(found);
            if (auto* box = qobject_cast<QMessageBox*>(found)) {
                m_boxTexts << box->text();
            }
            // The step is moved out first because pop_front destroys the expectation, and with it
            // what next refers to.
            Step step = std::move(m_expected.front().step);
            m_expected.pop_front();
            m_lastAnswer = now;
            m_leftOpen = nullptr;
            QPointer<QWidget> target = found;
            // Queued: a step that opens a modal window of its own runs it outside this slot,
            // so the polling goes on meanwhile.
            QTimer::singleShot(0, found, [step, target] {
                if (target) {
                    step(*target);
                }
            });
            return;
        }
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        m_leftOpen = nullptr;
        return;
    }
    // Everything answered, tolerated or reported goes into m_answered, so one window is not
    // handled as new on each tick.
    if (!m_answered.contains(modal)) {
        // Message boxes come before the window the next expectation names only when the
        // test said so.
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && m_tolerateBoxes) {
            m_boxTexts << box->text();
            m_answered << box;
            closeWindow(box);
            return;
        }
        // The next expected window may still be on its way (shown, not yet exposed).
        if (!m_expected.empty() && modal->objectName() == m_expected.front().name) {
            // A box expectation has an empty name, so an unnamed modal window also waits here for
            // a later tick.
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_boxTexts << box->text();
        }
        m_answered << modal;
        fail(QStringLiteral("a window nobody expected opened: %1").arg(windowReport(modal)));
        closeWindow(modal);
        return;
    }
    // Answered, yet still open with nothing left to answer it.
    if (!m_expected.empty() || now - m_lastAnswer < m_graceMs) {
        return;
    }
    // The window gets two grace periods before it is reported: one since the last answer and one
    // since it was first noticed here. With a grace of 1000 ms and an answer at 3000, it is
    // noticed from 4000 on and closed from 5000 on. A different modal window in front starts the
    // second period again.
    if (m_leftOpen != modal) {
        m_leftOpen = modal;
        m_leftOpenSince = now;
        return;
    }
    if (now - m_leftOpenSince >= m_graceMs) {
        fail(QStringLiteral("a window was left open: %1").arg(windowReport(modal)));
        closeWindow(modal);
        m_leftOpen = nullptr;
    }
}

bool UserAtDialogs::run(const std::function<void()>& action) {
    // Failures add up over the object's life, so only those added after this point decide the
    // result of this run.
    const qsizetype failuresBefore = m_failures.size();
    m_started = -1;
    m_current = nullptr;
    m_deadlinePassed = false;
    m_running = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
    timer.start(10);
    // Blocks for as long as the action's modal windows stay open; during that time poll runs from
    // their event loops.
    action();
    // What the action left behind (a box shown without a loop of its own) is answered too.
    waitUntil([this] { return m_expected.empty() && !QApplication::activeModalWidget(); },
              m_expected.empty() && !QApplication::activeModalWidget() ? 0 : m_graceMs * 2);
    // The timer must run until here, since the wait above relies on it to answer the remaining
    // windows.
    timer.stop();
    m_running = false;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        fail(QStringLiteral("a window was left open: %1").arg(windowReport(modal)));
        closeAll();
    }
    if (!m_expected.empty()) {
        QStringList pending;
        for (const Expectation& e : m_expected) {
            pending << (e.name.isEmpty() ? QStringLiteral("a message box") : e.name);
        }
        fail(QStringLiteral("never opened: %1").arg(pending.join(QStringLiteral(", "))));
        // Unmet expectations are dropped so they do not carry over into the next run of the same
        // object.
        m_expected.clear();
    }
    return m_failures.size() == failuresBefore;
}

} // namespace tarvik::test
