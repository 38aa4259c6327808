/*
 * Simulates mouse and keyboard input on a widget for tests. Clicks and typing build on
 * mouseClickAt and pressKey, while double clicks and drags also send their own mouse events
 * straight to the widget. Those events are delivered synchronously, so their handlers have run by
 * the time the helper returns.
 */
#pragma once

#include "support/KeyPress.h"
#include "support/MouseClick.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tarvik::test {

// A left click (press and release) at a pixel of a widget, by default its centre pixel.
inline void mouseClick(QWidget* widget, QPoint at = QPoint(-1, -1),
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The point (-1, -1) stands for "no position given" and cannot be used as a real one.
    if (at == QPoint(-1, -1)) {
        at = widget->rect().center();
    }
    mouseClickAt(widget, QPointF(at), modifiers);
}

// Follows the order Qt reports for a real double click: press, release, double click, release.
inline void mouseDoubleClick(QWidget* widget, QPoint at) {
    mouseClick(widget, at);
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent twice(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Drags with the left button held from one point of a widget to another.
inline void mouseDrag(QWidget* widget, QPoint from, QPoint to) {
    // In each event, button is the one that changed and buttons are those held afterwards, so
    // moves pass NoButton with the left one held, and the release passes none held.
    const auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButton button,
                               Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        // Dragging from x = 0 to 100 gives moves at 25, 50, 75 and 100, so the last move lands on
        // the release point.
        send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // For example, 'c' becomes Key_A + 2, which is Key_C. The offsets fit A to Z and 0 to 9;
        // punctuation goes out as Key_unknown and is carried by its text alone.
        const int key = c.isLetter()  ? Qt::Key_A + (c.toUpper().unicode() - u'A')
                        : c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0')
                        : c == u' '   ? Qt::Key_Space
                                      : Qt::Key_unknown;
        pressKey(widget, key, QString(c));
    }
}

} // namespace tarvik::test
