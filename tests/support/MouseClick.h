#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tarvik::test {

// A left click (press and release) at a point of a widget, as the mouse gives it.
inline void mouseClickAt(QWidget* widget, QPointF local,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(widget, &release);
}

// A left click in the very middle of a widget, between pixels where a side is even.
inline void mouseClickMiddle(QWidget* widget) {
    mouseClickAt(widget, QRectF(widget->rect()).center());
}

} // namespace tarvik::test
