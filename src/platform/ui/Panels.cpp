#include "Panels.h"

#include <QChildEvent>
#include <QLayout>
#include <QPainter>

namespace tarvik {

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void TPanel::setCaption(const QString& caption) {
    m_caption = caption;
    updateGeometry();
    update();
}

QSize TPanel::sizeHint() const {
    const QMargins frame = contentsMargins();
    QSize hint(fontMetrics().horizontalAdvance(m_caption) + 6 + frame.left() + frame.right() + 4,
               fontMetrics().height() + frame.top() + frame.bottom() + 4);
    // A panel laid out by a layout asks the room its controls need, or a parent that
    // sizes it by its hint (a menu bar's corner) squeezes them out of sight.
    if (layout()) {
        hint = hint.expandedTo(layout()->sizeHint());
    }
    return hint.expandedTo(minimumSize());
}

void TPanel::setColor(TColor color) {
    m_color = color;
    update();
}

void TPanel::setFontColor(TColor color) {
    m_fontColor = color;
    update();
}

void TPanel::setCaptionAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void TPanel::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(m_color));
        painter.setPen(toQColor(m_fontColor));
        painter.drawText(contentsRect().adjusted(3, 0, -3, 0), int(m_alignment), m_caption);
    }
    QFrame::paintEvent(event);
}

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent) {
    auto* surface = new QWidget;
    setWidget(surface);
    setWidgetResizable(false);
    surface->installEventFilter(this);
    viewport()->installEventFilter(this);
}

// The client covers the visible part and reaches as far as its controls do.
void TScrollBox::fitClient() {
    QWidget* surface = widget();
    QRect extent;
    for (QObject* child : surface->children()) {
        if (auto* control = qobject_cast<QWidget*>(child); control && !control->isHidden()) {
            extent |= control->geometry();
        }
    }
    const QSize size = viewport()->size().expandedTo(
        QSize(extent.right() + 1, extent.bottom() + 1).expandedTo(QSize(0, 0)));
    if (surface->size() != size) {
        surface->resize(size);
    }
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A control that grows later (its layout's captions translated) still fits.
        if (watched == widget()) {
            if (auto* control = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                control->installEventFilter(this);
            }
        }
        [[fallthrough]];
    case QEvent::ChildRemoved:
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
        if (watched == widget() || watched == viewport() ||
            (watched->parent() == widget() && watched->isWidgetType())) {
            fitClient();
        }
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

} // namespace tarvik
