#pragma once

#include "platform/core/Event.h"

#include <QPixmap>
#include <QToolButton>

namespace tarvik {

// A flat tool button with a glyph. A glyph of NumGlyphs images side by side holds
// the normal look first and the disabled look second.
class TSpeedButton : public QToolButton {
    Q_OBJECT

public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    QString Hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }
    bool Flat() const { return autoRaise(); }
    void setFlat(bool flat) { setAutoRaise(flat); }
    QPixmap Glyph() const { return m_glyph; }
    void setGlyph(const QPixmap& glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int count);
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Runs OnClick; what it throws goes to the caller.
    void Click();

    Event<QObject*> OnClick;
    Event<QObject*> OnMouseEnter;
    Event<QObject*> OnMouseLeave;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateIcon();
    void updateStyle();

    QPixmap m_glyph;
    int m_numGlyphs = 1;
    int m_tag = 0;
};

} // namespace tarvik
