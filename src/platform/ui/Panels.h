#pragma once

#include "platform/ui/Colors.h"

#include <QFrame>
#include <QGroupBox>
#include <QScrollArea>

namespace tarvik {

// A panel: a raised frame that paints its Caption over its Color, as the status
// panels of the forms. It may hold other controls.
class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    explicit TPanel(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    TColor Color() const { return m_color; }
    void setColor(TColor color);
    TColor FontColor() const { return m_fontColor; }
    void setFontColor(TColor color);
    // Qt::AlignCenter at creation.
    Qt::Alignment captionAlignment() const { return m_alignment; }
    void setCaptionAlignment(Qt::Alignment alignment);

    // Wide enough for the caption, so a layout that has the room shows it whole.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

// A scroll box: controls are placed on client() and scroll when they reach past
// the visible part.
class TScrollBox : public QScrollArea {
    Q_OBJECT

public:
    explicit TScrollBox(QWidget* parent = nullptr);

    // The surface the controls of the box are children of.
    QWidget* client() const { return widget(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitClient();
};

// A group box with its Caption as title.
class TGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit TGroupBox(QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }
};

} // namespace tarvik
