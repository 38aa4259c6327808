#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace tarvik::test {

// Lengthens every caption of a window, as a translation into a wordier language would;
// controls without a caption (values filled at run time, pictures) keep theirs.
inline void lengthenCaptions(QWidget& window, const QString& more) {
    for (auto* label : window.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            label->setText(label->text() + more);
        }
    }
    for (auto* button : window.findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty()) {
            button->setText(button->text() + more);
        }
    }
    for (auto* group : window.findChildren<QGroupBox*>()) {
        if (!group->title().isEmpty()) {
            group->setTitle(group->title() + more);
        }
    }
}

// Lets the window's layouts follow the captions changed since it was laid out.
inline void settleLayouts() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Every visible captioned control of the window is as large as its caption asks and lies
// inside the window, so no caption is cut or pushed out of sight.
inline void expectCaptionsShownWhole(QWidget& window) {
    int checked = 0;
    const auto expectWhole = [&](QWidget* control, const QString& caption) {
        if (!control->isVisible() || caption.isEmpty()) {
            return;
        }
        SCOPED_TRACE(control->objectName().toStdString() + ": " + caption.toStdString());
        EXPECT_GE(control->width(), control->sizeHint().width());
        EXPECT_GE(control->height(), control->sizeHint().height());
        const QRect inWindow(control->mapTo(&window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(window.rect().contains(inWindow));
        ++checked;
    };
    for (auto* label : window.findChildren<QLabel*>()) {
        expectWhole(label, label->text());
    }
    for (auto* button : window.findChildren<QAbstractButton*>()) {
        expectWhole(button, button->text());
    }
    for (auto* group : window.findChildren<QGroupBox*>()) {
        expectWhole(group, group->title());
    }
    EXPECT_GT(checked, 0) << "no captioned control was shown";
}

} // namespace tarvik::test
