#pragma once

#include "platform/core/Event.h"

#include <QLabel>
#include <QPixmap>

namespace tarvik {

// A picture on a form; Stretch scales it to the control's size. Clicks and the mouse
// passing over it reach the form through its events.
class TImage : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)

public:
    explicit TImage(QWidget* parent = nullptr);

    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool stretch);
    QString Hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }

    Event<QObject*> OnClick;
    Event<QObject*> OnMouseEnter;
    Event<QObject*> OnMouseLeave;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePixmap();

    QPixmap m_picture;
    bool m_stretch = false;
};

} // namespace tarvik
