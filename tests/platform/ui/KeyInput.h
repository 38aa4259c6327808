/*
 * Types a text as one pressKey per character, working out the Qt key code from it: 'b' gives Key_A
 * + 1, which is Key_B.
 */
#pragma once

#include "support/KeyPress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tarvik::test {

inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetter()  ? Qt::Key_A + (c.toUpper().unicode() - u'A')
                        : c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0')
                                      : Qt::Key_unknown;
        pressKey(widget, key, QString(c));
    }
}

} // namespace tarvik::test
