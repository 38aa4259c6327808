/*
 * Shows a picture through QLabel's pixmap and turns left clicks and mouse crossings into events
 * run through Application's guarded(). The picture as set stays in m_picture, and updatePixmap
 * derives the displayed pixmap from it whenever the picture, the stretch flag or, while
 * stretching, the size changes.
 */
#include "Image.h"

#include "platform/core/Application.h"

#include <QMouseEvent>

namespace tarvik {

TImage::TImage(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

void TImage::setPicture(const QPixmap& picture) {
    m_picture = picture;
    updatePixmap();
}

void TImage::setStretch(bool stretch) {
    m_stretch = stretch;
    updatePixmap();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A button pressed here but released outside the control is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Application::instance().guarded([this] { OnClick(this); }, this);
    }
}

void TImage::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    Application::instance().guarded([this] { OnMouseEnter(this); }, this);
}

void TImage::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    Application::instance().guarded([this] { OnMouseLeave(this); }, this);
}

void TImage::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_stretch) {
        updatePixmap();
    }
}

void TImage::updatePixmap() {
    if (m_picture.isNull()) {
        clear();
        return;
    }
    // Scaling starts from m_picture, not from the pixmap on show, so repeated resizing does not
    // add up losses.
    setPixmap(m_stretch && !size().isEmpty()
                  ? m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  : m_picture);
}

} // namespace tarvik
