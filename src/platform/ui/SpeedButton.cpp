/*
 * Cuts the button's icon out of a glyph strip and picks the button style from whether there is an
 * icon and a text. The glyph and its image count may be set in either order, as both setters
 * rebuild the icon from the stored strip. User clicks and mouse crossings run their events through
 * Application's guarded(), while code may call Click directly.
 */
#include "SpeedButton.h"

#include "platform/core/Application.h"

#include <QIcon>

namespace tarvik {

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this,
            [this] { Application::instance().guarded([this] { Click(); }, this); });
    updateStyle();
}

void TSpeedButton::setCaption(const QString& caption) {
    setText(caption);
    updateStyle();
}

void TSpeedButton::setGlyph(const QPixmap& glyph) {
    m_glyph = glyph;
    updateIcon();
}

void TSpeedButton::setNumGlyphs(int count) {
    m_numGlyphs = std::clamp(count, 1, 4);
    updateIcon();
}

void TSpeedButton::Click() {
    OnClick(this);
}

void TSpeedButton::updateIcon() {
    if (m_glyph.isNull()) {
        setIcon(QIcon());
        updateStyle();
        return;
    }
    // Each image gets an equal share of the strip: 64 pixels with four images give 16 each. Only
    // the first two are used; the others count just for the width.
    const int width = m_glyph.width() / m_numGlyphs;
    QIcon icon;
    icon.addPixmap(m_glyph.copy(0, 0, width, m_glyph.height()), QIcon::Normal);
    if (m_numGlyphs > 1) {
        icon.addPixmap(m_glyph.copy(width, 0, width, m_glyph.height()), QIcon::Disabled);
    }
    setIcon(icon);
    setIconSize(QSize(width, m_glyph.height()));
    // updateStyle looks at icon(), so it has to follow setIcon.
    updateStyle();
}

void TSpeedButton::updateStyle() {
    if (icon().isNull()) {
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else if (text().isEmpty()) {
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

void TSpeedButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    Application::instance().guarded([this] { OnMouseEnter(this); }, this);
}

void TSpeedButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    Application::instance().guarded([this] { OnMouseLeave(this); }, this);
}

} // namespace tarvik
