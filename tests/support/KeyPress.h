#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tarvik::test {

// Sends a key press and release to a widget as the keyboard would.
inline void pressKey(QWidget* widget, int key, const QString& text = {},
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

} // namespace tarvik::test
