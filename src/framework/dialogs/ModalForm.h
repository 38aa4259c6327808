#pragma once

#include <functional>

namespace tarvik {

class TForm;

// Shows a form modally and returns once it is closed. Tests install a runner that
// shows the form offscreen and returns at once, so nothing waits for a user.
void ShowModal(TForm& form);

using ModalFormRunner = std::function<void(TForm& form)>;

// Installs a runner for its own lifetime and puts the previous one back.
class ModalRunnerOverride {
public:
    explicit ModalRunnerOverride(ModalFormRunner runner);
    ~ModalRunnerOverride();
    ModalRunnerOverride(const ModalRunnerOverride&) = delete;
    ModalRunnerOverride& operator=(const ModalRunnerOverride&) = delete;

private:
    ModalFormRunner m_previous;
};

} // namespace tarvik
