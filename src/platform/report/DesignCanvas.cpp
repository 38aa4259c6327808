/*
 * Draws the first page of the designer's report as a stack of bands and turns mouse and keyboard
 * input into edits of it. Design and selection live in the designer; the canvas keeps only the
 * state of a running drag. bandRect and objectRect work positions out anew from the bands, and
 * painting and hit testing both use them, so what is seen is what is hit. A press selects and
 * chooses the kind of drag, moves apply it, and the release ends it. Geometry edits made here are
 * announced through designChanged.
 */
#include "platform/report/DesignCanvas.h"

#include "platform/report/ReportDesigner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tarvik::report {

namespace {

// Least width and height that resizing leaves an object, so it cannot shrink to nothing or turn
// inside out.
constexpr double kMinimum = 4;

QString bandCaption(const Band& band) {
    switch (band.type()) {
    case BandType::PageHeader:
        return QStringLiteral("Encabezado de página: ") + band.name();
    case BandType::Header:
        return QStringLiteral("Encabezado: ") + band.name();
    case BandType::MasterData:
        return QStringLiteral("Datos: ") + band.name() +
               (band.dataSetName().isEmpty() ? QString()
                                             : QStringLiteral(" (") + band.dataSetName() + u')');
    case BandType::PageFooter:
        return QStringLiteral("Pie de página: ") + band.name();
    }
    return band.name();
}

} // namespace

DesignCanvas::DesignCanvas(ReportDesigner& designer) : QWidget(&designer), m_designer(designer) {
    setObjectName(QStringLiteral("DesignCanvas"));
    // Key presses arrive only with the focus, which this policy lets the canvas take by click as
    // well as by Tab.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    relayout();
}

// Null when the report has no pages, which callers must test for.
ReportPage* DesignCanvas::page() const {
    const auto& pages = m_designer.work().pages();
    return pages.empty() ? nullptr : pages.front().get();
}

// Objects measure their x from the left margin, so this offset turns it into a canvas position.
double DesignCanvas::left() const {
    const ReportPage* p = page();
    return p ? p->leftMarginMm() * kUnitsPerMm : 0;
}

void DesignCanvas::relayout() {
    const ReportPage* p = page();
    int height = 0;
    if (p) {
        for (const auto& band : p->bands()) {
            // Each band is rounded up on its own: heights of 40.2 and 60 take 41 and 60 plus two
            // captions, so the total is never below the exact sum used by bandRect.
            height += kCaptionHeight + int(std::ceil(band->height()));
        }
    }
    const int width = p ? int(std::ceil(p->pageSize().width())) : 400;
    setMinimumSize(width, std::max(height, 100));
    update();
}

// Adds up the captions and heights of the bands above, then the band's own caption; the result is
// the area below that caption. toAlignedRect grows outwards to whole pixels, so a top of 20 and a
// height of 40.2 give 41 rows. A band that is not on the page gives a null rectangle.
QRect DesignCanvas::bandRect(const Band* band) const {
    const ReportPage* p = page();
    if (!p) {
        return {};
    }
    double top = 0;
    for (const auto& b : p->bands()) {
        top += kCaptionHeight;
        if (b.get() == band) {
            return QRectF(0, top, p->pageSize().width(), b->height()).toAlignedRect();
        }
        top += b->height();
    }
    return {};
}

QRect DesignCanvas::objectRect(const ReportObject* object) const {
    const ReportPage* p = page();
    if (!p) {
        return {};
    }
    for (const auto& band : p->bands()) {
        for (const auto& o : band->objects()) {
            if (o.get() == object) {
                const QRect area = bandRect(band.get());
                // Object coordinates are relative to the margin and to the top of their band, so
                // moving or resizing a band above carries the object along unchanged.
                return o->geometry().translated(left(), area.top()).toRect();
            }
        }
    }
    return {};
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
    const ReportPage* p = page();
    if (!p) {
        return;
    }
    const double width = p->pageSize().width();
    for (const auto& band : p->bands()) {
        const QRect area = bandRect(band.get());
        const QRect caption(0, area.top() - kCaptionHeight, int(width), kCaptionHeight);
        const bool bandSelected = band.get() == m_designer.selectedBand();
        painter.fillRect(caption,
                         bandSelected ? QColor(0xB8, 0xCC, 0xE4) : QColor(0xD0, 0xD0, 0xD0));
        painter.setPen(Qt::black);
        painter.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         bandCaption(*band));
        painter.fillRect(area, Qt::white);
        painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1, Qt::DotLine));
        painter.drawLine(QPointF(left(), area.top()), QPointF(left(), area.bottom()));
        for (const auto& object : band->objects()) {
            const QRect r = objectRect(object.get());
            painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
            // drawRect with a one-pixel pen reaches one pixel further right and down than the
            // rectangle, hence the -1 that keeps the frame inside.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            painter.setPen(Qt::black);
            if (object->kind() == ReportObject::Kind::Memo) {
                const auto* memo = static_cast<const MemoView*>(object.get());
                QFont font = memo->font();
                // Points become pixels at 96 to the inch: 12 pt gives 16. A font already set in
                // pixels reports -1 points, and the lower bound turns that into 1, as setPixelSize
                // takes only positive sizes.
                font.setPixelSize(std::max(1, int(font.pointSizeF() * 96.0 / 72.0)));
                painter.setFont(font);
                painter.drawText(r.adjusted(2, 1, -2, -1), Qt::TextWordWrap, memo->effectiveText());
            } else {
                painter.drawText(r, Qt::AlignCenter, QStringLiteral("Imagen"));
            }
            if (object.get() == m_designer.selectedObject()) {
                painter.setPen(QPen(QColor(0x20, 0x60, 0xC0), 2));
                painter.drawRect(r.adjusted(1, 1, -1, -1));
                painter.fillRect(
                    QRect(r.bottomRight() - QPoint(kGrip - 1, kGrip - 1), QSize(kGrip, kGrip)),
                    QColor(0x20, 0x60, 0xC0));
            }
        }
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint at = event->position().toPoint();
    m_start = event->position();
    m_drag = Drag::None;
    const ReportPage* p = page();
    if (!p) {
        return;
    }
    for (const auto& band : p->bands()) {
        // Objects later in the list are painted over earlier ones, so within a band the search
        // runs backwards to hit the one on top.
        for (auto it = band->objects().rbegin(); it != band->objects().rend(); ++it) {
            const QRect r = objectRect(it->get());
            if (r.contains(at)) {
                m_designer.select(band.get(), it->get());
                // Moves are worked out from this geometry and the press position, not from the
                // previous move, so rounding and limits do not add up during a drag.
                m_startGeometry = (*it)->geometry();
                const QPoint corner = r.bottomRight();
                // The distance is the sum of both axes: from the corner (100, 60) to a press at
                // (97, 58) it is 5.
                m_drag = (corner - at).manhattanLength() <= kGrip ? Drag::Resize : Drag::Move;
                return;
            }
        }
    }
    // A band's lower edge, where no object covers it, sets the band's height.
    for (const auto& band : p->bands()) {
        const QRect area = bandRect(band.get());
        // With a top of 20 and a height of 40.4 the edge lies at 60, and presses from 58 to 62
        // take it. This has to come before the test for whole bands, which would claim the same
        // pixels as a plain selection.
        if (std::abs(at.y() - (area.top() + int(std::lround(band->height())))) <= 2) {
            m_designer.select(band.get(), nullptr);
            m_drag = Drag::BandHeight;
            m_startHeight = band->height();
            return;
        }
    }
    for (const auto& band : p->bands()) {
        // Stretched upwards by the caption, so a click on the caption selects its band too.
        if (bandRect(band.get()).adjusted(0, -kCaptionHeight, 0, 0).contains(at)) {
            m_designer.select(band.get(), nullptr);
            return;
        }
    }
    m_designer.select(nullptr, nullptr);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking also delivers moves with no button held; those must change nothing.
    if (!(event->buttons() & Qt::LeftButton) || m_drag == Drag::None) {
        return;
    }
    const QPointF delta = event->position() - m_start;
    if (m_drag == Drag::BandHeight) {
        if (Band* band = m_designer.selectedBand()) {
            band->setHeight(std::max(0.0, m_startHeight + delta.y()));
        }
    } else if (ReportObject* object = m_designer.selectedObject()) {
        QRectF g = m_startGeometry;
        if (m_drag == Drag::Move) {
            // Only the left and top are limited: an object at x 5 dragged by -12 stops at 0, and
            // it follows again once the pointer comes back past that point.
            g.moveTopLeft(
                QPointF(std::max(0.0, g.left() + delta.x()), std::max(0.0, g.top() + delta.y())));
        } else {
            g.setWidth(std::max(kMinimum, g.width() + delta.x()));
            g.setHeight(std::max(kMinimum, g.height() + delta.y()));
        }
        object->setGeometry(g);
    }
    m_designer.designChanged();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*) {
    m_drag = Drag::None;
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    ReportObject* object = m_designer.selectedObject();
    // With no object selected, Delete falls through to the default branch and goes to the base
    // class.
    if (event->key() == Qt::Key_Delete && object) {
        m_designer.deleteSelected();
        return;
    }
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = {-1, 0};
        break;
    case Qt::Key_Right:
        step = {1, 0};
        break;
    case Qt::Key_Up:
        step = {0, -1};
        break;
    case Qt::Key_Down:
        step = {0, 1};
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (!object) {
        return;
    }
    // The modifiers combine: Ctrl makes the step 10 and Shift applies it to the size, so
    // Ctrl+Shift+Right widens the object by 10.
    if (event->modifiers() & Qt::ControlModifier) {
        step *= 10;
    }
    QRectF g = object->geometry();
    if (event->modifiers() & Qt::ShiftModifier) {
        g.setWidth(std::max(kMinimum, g.width() + step.x()));
        g.setHeight(std::max(kMinimum, g.height() + step.y()));
    } else {
        g.moveTopLeft(
            QPointF(std::max(0.0, g.left() + step.x()), std::max(0.0, g.top() + step.y())));
    }
    object->setGeometry(g);
    m_designer.designChanged();
}

bool DesignCanvas::focusNextPrevChild(bool next) {
    // Tab walks the objects of the page in band order.
    std::vector<std::pair<Band*, ReportObject*>> all;
    if (ReportPage* p = page()) {
        for (const auto& band : p->bands()) {
            for (const auto& object : band->objects()) {
                all.emplace_back(band.get(), object.get());
            }
        }
    }
    // With nothing to walk, Tab moves the focus between widgets as usual.
    if (all.empty()) {
        return QWidget::focusNextPrevChild(next);
    }
    const auto current = std::find_if(all.begin(), all.end(), [this](const auto& entry) {
        return entry.second == m_designer.selectedObject();
    });
    // No selected object gives -1, so Tab starts at the first object and Shift+Tab at the last.
    // With three objects, Tab from index 2 goes to 0 and Shift+Tab from 0 goes to 2.
    qsizetype index = current == all.end() ? -1 : current - all.begin();
    const qsizetype count = qsizetype(all.size());
    index = next ? (index + 1) % count : (index <= 0 ? count - 1 : index - 1);
    m_designer.select(all[std::size_t(index)].first, all[std::size_t(index)].second);
    // Tells Qt that the key has been dealt with, so the focus stays on the canvas.
    return true;
}

} // namespace tarvik::report
