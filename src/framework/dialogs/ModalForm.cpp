/*
 * Blocks the caller of ShowModal in a nested event loop until the form is hidden or destroyed.
 * ShowModal goes through a replaceable runner, which is runModal unless a ModalRunnerOverride is
 * alive.
 */
#include "ModalForm.h"

#include "platform/core/Application.h"
#include "platform/ui/Form.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace tarvik {

namespace {

// Ends the loop when the form is hidden (closed) or destroyed.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget& form, QEventLoop& loop) : m_loop(loop) { form.installEventFilter(this); }

protected:
    // Returns false so that the form still handles its own events.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            m_loop.quit();
        }
        return false;
    }

private:
    QEventLoop& m_loop;
};

void runModal(TForm& form) {
    // Becomes null if the form is destroyed during the loop, in which case the reference must not
    // be touched afterwards.
    QPointer<TForm> guard(&form);
    QEventLoop loop;
    HideWatcher watcher(form, loop);
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form.setWindowModality(Qt::ApplicationModal);
    Application::instance().ModalStarted();
    form.show();
    loop.exec();
    Application::instance().ModalFinished();
    if (guard) {
        form.removeEventFilter(&watcher);
    }
}

ModalFormRunner& runner() {
    static ModalFormRunner current = runModal;
    return current;
}

} // namespace

void ShowModal(TForm& form) {
    runner()(form);
}

// Nested overrides must end in reverse order, since each restores the runner it found.
ModalRunnerOverride::ModalRunnerOverride(ModalFormRunner replacement)
    : m_previous(std::move(runner())) {
    runner() = std::move(replacement);
}

ModalRunnerOverride::~ModalRunnerOverride() {
    runner() = std::move(m_previous);
}

} // namespace tarvik
