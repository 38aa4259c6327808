#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace tarvik::qbe::testing {

// Keys and clicks sent as the keyboard and the mouse send them.
inline void pressKey(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

inline int keyOf(QChar c) {
    if (c.isLetter() && c.unicode() < 128) {
        return Qt::Key_A + (c.toUpper().unicode() - u'A');
    }
    if (c.isDigit()) {
        return Qt::Key_0 + (c.unicode() - u'0');
    }
    // The printable ASCII keys have the character's own code.
    return c.unicode() >= 0x20 && c.unicode() < 0x7f ? int(c.unicode()) : int(Qt::Key_unknown);
}

inline void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        pressKey(widget, keyOf(c), QString(c));
    }
}

inline void mouseAt(QWidget* widget, QEvent::Type type, const QPoint& at) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, QPoint at = {-1, -1}) {
    if (at.x() < 0) {
        at = widget->rect().center();
    }
    mouseAt(widget, QEvent::MouseButtonPress, at);
    mouseAt(widget, QEvent::MouseButtonRelease, at);
}

inline void doubleClick(QWidget* widget, const QPoint& at) {
    click(widget, at);
    mouseAt(widget, QEvent::MouseButtonDblClick, at);
    mouseAt(widget, QEvent::MouseButtonRelease, at);
}

// The editor open over the grid's current cell, or nullptr.
inline QLineEdit* openEditor(QTableWidget* grid) {
    return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
}

// Selects the expression cell of the row and types over it: the first key opens the
// cell editor, the others go to the editor, which stays open.
inline QLineEdit* typeInCell(QTableWidget* grid, int row, const QString& text) {
    grid->setFocus();
    grid->setCurrentCell(row, 1);
    pressKey(grid, keyOf(text.at(0)), text.left(1));
    QLineEdit* editor = openEditor(grid);
    if (editor == nullptr) {
        ADD_FAILURE() << "no cell editor opened";
        return nullptr;
    }
    typeKeys(editor, text.mid(1));
    return editor;
}

} // namespace tarvik::qbe::testing
