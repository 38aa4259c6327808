#pragma once

#include "platform/core/Clock.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Shell.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogService.h"

namespace tarvik::test {

// A scripted dialog service installed for the test's lifetime.
class ScopedDialogScript {
public:
    ScopedDialogScript() : m_override(m_script) {}
    ScriptedDialogService& script() { return m_script; }
    ScriptedDialogService* operator->() { return &m_script; }
    ScopedDialogScript& operator<<(DialogAnswer answer) {
        m_script.enqueue(std::move(answer));
        return *this;
    }
    // The texts of the dialogs shown so far, in order.
    QStringList texts() const {
        QStringList all;
        for (const DialogCall& call : m_script.calls()) {
            all << call.text;
        }
        return all;
    }

private:
    ScriptedDialogService m_script;
    DialogServiceOverride m_override;
};

// A recording shell installed for the test's lifetime.
class ScopedShell {
public:
    ScopedShell() : m_override(m_shell) {}
    RecordingShell& shell() { return m_shell; }
    RecordingShell* operator->() { return &m_shell; }

private:
    RecordingShell m_shell;
    ShellServiceOverride m_override;
};

// Fixes "now" for the test's lifetime.
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& moment)
        : m_wasFixed(Clock::isFixed()), m_previous(Clock::now()) {
        Clock::setFixed(moment);
    }
    ~ScopedClock() {
        if (m_wasFixed) {
            Clock::setFixed(m_previous);
        } else {
            Clock::clearFixed();
        }
    }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
    void set(const QDateTime& moment) { Clock::setFixed(moment); }

private:
    bool m_wasFixed;
    QDateTime m_previous;
};

// Puts the process-wide format settings back after the test changed them.
class ScopedFormatSettings {
public:
    ScopedFormatSettings() : m_saved(FormatSettings()) {}
    ~ScopedFormatSettings() { FormatSettings() = m_saved; }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings m_saved;
};

} // namespace tarvik::test
