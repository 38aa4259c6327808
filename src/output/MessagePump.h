#pragma once

#include "platform/core/Application.h"

#include <QElapsedTimer>

namespace tarvik {

// Lets pending window messages through while a long export runs on the user-interface
// thread: at most every few hundredths of a second, which is as often as the screen
// and the wait form's timer need and costs the export next to nothing.
class MessagePump {
public:
    MessagePump() { m_since.start(); }
    // Called once per row: the clock is read every few rows only, as a row takes
    // microseconds and reading the clock costs a good part of one.
    void Pump() {
        if (++m_calls % kCallsPerCheck == 0 && m_since.elapsed() >= kIntervalMs) {
            Application::instance().ProcessMessages();
            m_since.restart();
        }
    }

private:
    static constexpr qint64 kIntervalMs = 40;
    static constexpr unsigned kCallsPerCheck = 16;
    unsigned m_calls = 0;
    QElapsedTimer m_since;
};

} // namespace tarvik
