#include "Form.h"

#include "platform/core/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

namespace tarvik {

TForm::TForm(QWidget* parent) : QWidget(parent) {
    setAlign(parent ? TAlign::alClient : TAlign::alNone);
}

TForm::~TForm() {
    if (m_keyPreview && qApp) {
        qApp->removeEventFilter(this);
    }
    if (m_watchedParent) {
        m_watchedParent->removeEventFilter(this);
    }
}

void TForm::setBorderStyle(TFormBorderStyle style) {
    m_borderStyle = style;
    if (isWindow()) {
        setWindowFlag(Qt::FramelessWindowHint, style == TFormBorderStyle::bsNone);
    }
}

void TForm::setAlign(TAlign align) {
    m_align = align;
    if (m_watchedParent) {
        m_watchedParent->removeEventFilter(this);
        m_watchedParent = nullptr;
    }
    if (align == TAlign::alClient && parentWidget()) {
        m_watchedParent = parentWidget();
        m_watchedParent->installEventFilter(this);
        fitParent();
    }
}

void TForm::fitParent() {
    if (m_watchedParent && m_align == TAlign::alClient) {
        setGeometry(m_watchedParent->rect());
    }
}

void TForm::setKeyPreview(bool preview) {
    if (preview == m_keyPreview) {
        return;
    }
    m_keyPreview = preview;
    if (preview) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

void TForm::DoCreate() {
    if (m_created) {
        return;
    }
    m_created = true;
    Application::instance().guarded([this] { OnCreate(this); }, this);
}

void TForm::DoShow() {
    if (m_shown) {
        return;
    }
    m_shown = true;
    Application::instance().guarded([this] { OnShow(this); }, this);
}

void TForm::DoDestroy() {
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    Application::instance().guarded([this] { OnDestroy(this); }, this);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitParent();
    DoShow();
}

void TForm::closeEvent(QCloseEvent* event) {
    TCloseAction action = TCloseAction::caHide;
    Application::instance().guarded([this, &action] { OnClose(this, action); }, this);
    switch (action) {
    case TCloseAction::caNone:
        event->ignore();
        return;
    case TCloseAction::caMinimize:
        event->ignore();
        showMinimized();
        return;
    case TCloseAction::caFree:
        event->accept();
        DoDestroy();
        deleteLater();
        return;
    case TCloseAction::caHide:
        event->accept();
        return;
    }
}

bool TForm::previewKey(QObject* target, QKeyEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        int key = event->key();
        Application::instance().guarded(
            [this, &key, event] { OnKeyDown(this, key, event->modifiers()); }, this);
        if (key == 0) {
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress || event->text().size() != 1 || !OnKeyPress) {
        return false;
    }
    const QChar typed = event->text().at(0);
    QChar key = typed;
    Application::instance().guarded([this, &key] { OnKeyPress(this, key); }, this);
    if (key.isNull()) {
        return true;
    }
    if (key != typed) {
        QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), QString(key));
        m_inPreview = true;
        QApplication::sendEvent(target, &replaced);
        m_inPreview = false;
        return true;
    }
    return false;
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedParent && event->type() == QEvent::Resize) {
        fitParent();
        return false;
    }
    if (m_keyPreview && !m_inPreview && event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == this || isAncestorOf(widget)) && widget->hasFocus()) {
            return previewKey(watched, static_cast<QKeyEvent*>(event));
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarvik
