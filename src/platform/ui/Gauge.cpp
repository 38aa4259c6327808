/*
 * Paints a progress bar from bounds and a progress value that the setters keep in order. Changing
 * a bound sends the stored progress through setProgress again, which clamps it and schedules the
 * repaint; paintEvent takes both fill width and text from PercentDone.
 */
#include "Gauge.h"

#include <QPainter>
#include <algorithm>

namespace tarvik {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(16);
}

void TGauge::setMinValue(int value) {
    // Stops at the other bound, since std::clamp needs low <= high: on 0..100, asking for 150
    // gives 100.
    m_min = std::min(value, m_max);
    setProgress(m_progress);
}

void TGauge::setMaxValue(int value) {
    m_max = std::max(value, m_min);
    setProgress(m_progress);
}

void TGauge::setProgress(int value) {
    m_progress = std::clamp(value, m_min, m_max);
    update();
}

void TGauge::setForeColor(TColor color) {
    m_foreColor = color;
    update();
}

void TGauge::setBorderStyle(bool border) {
    m_border = border;
    update();
}

int TGauge::PercentDone() const {
    // In 64 bits neither the span nor the product with 100 can overflow; -50..50 at 0 gives 50 *
    // 100 / 100 = 50.
    const qint64 span = qint64(m_max) - m_min;
    return span <= 0 ? 0 : int((qint64(m_progress) - m_min) * 100 / span);
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // drawRect with a thin pen reaches one pixel past the width and height, so the bordered area
    // is one smaller.
    const QRect area = m_border ? rect().adjusted(0, 0, -1, -1) : rect();
    painter.fillRect(area, Qt::white);
    QRect filled = area;
    filled.setWidth(area.width() * PercentDone() / 100);
    painter.fillRect(filled, toQColor(m_foreColor));
    if (m_border) {
        painter.setPen(Qt::black);
        painter.drawRect(area);
    }
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignCenter, QString::number(PercentDone()) + u'%');
}

} // namespace tarvik
