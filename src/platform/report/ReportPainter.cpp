/*
 * Draws prepared pages, laid out in units of 1/96 inch, on a QPainter. render() chooses the page
 * range, gives the device each page's layout and calls paintPage(), which scales the painter and
 * draws the items in list order, so later ones cover earlier ones. Text arrives already split into
 * lines with their height and ascent; here it is only aligned and drawn, with fonts from a cache
 * made anew for each page.
 */
#include "platform/report/ReportPainter.h"

#include "platform/core/Exception.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <list>

namespace tarvik::report {

// One image pixel counts as one report unit, and a centred picture is shrunk but never enlarged.
// In a 100 x 50 rectangle a 400 x 100 image becomes 100 x 25 and starts 12.5 below the top.
QRectF PreparedPicture::targetRect() const {
    if (image.isNull() || scale == PictureScale::Stretch) {
        return rect;
    }
    QSizeF size = image.size();
    if (size.width() > rect.width() || size.height() > rect.height()) {
        size.scale(rect.size(), Qt::KeepAspectRatio);
    }
    QRectF target(QPointF(), size);
    target.moveCenter(rect.center());
    return target;
}

namespace {

void paintFrame(QPainter& painter, const QRectF& rect, const Frame& frame) {
    if (!frame.isVisible()) {
        return;
    }
    painter.setPen(QPen(frame.color, frame.width));
    if (frame.left) {
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    }
    if (frame.top) {
        painter.drawLine(rect.topLeft(), rect.topRight());
    }
    if (frame.right) {
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
    if (frame.bottom) {
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

// Fonts are measured in report units; on a device of another resolution the point
// size is set so that, with the painter's scale, glyphs keep their report size.
class FontCache {
public:
    // At 600 dpi the factor is 0.16, so a 10 pt font is set to 1.6 pt; the painter's scale of 600
    // / 96 = 6.25 brings it back to 10 pt on paper.
    explicit FontCache(QPainter& painter)
        : m_factor(96.0 / painter.device()->logicalDpiY()), m_painter(painter) {}

    void use(const QFont& font) {
        if (m_current && m_current->source == font) {
            return;
        }
        // Entries are looked up by the unscaled font, the one callers hold.
        auto found = std::find_if(m_fonts.begin(), m_fonts.end(),
                                  [&](const Entry& entry) { return entry.source == font; });
        if (found == m_fonts.end()) {
            QFont scaled = font;
            scaled.setPointSizeF(font.pointSizeF() * m_factor);
            m_fonts.push_back({font, scaled, QFontMetricsF(scaled, m_painter.device())});
            found = std::prev(m_fonts.end());
        }
        m_current = &*found;
        m_painter.setFont(m_current->scaled);
    }

    // The width of text in report units: the scaled font measures in them.
    double width(const QString& text) const { return m_current->metrics.horizontalAdvance(text); }

private:
    struct Entry {
        QFont source;
        QFont scaled;
        QFontMetricsF metrics;
    };
    double m_factor;
    QPainter& m_painter;
    // A list because m_current points at an entry, and adding a font must not move the others.
    std::list<Entry> m_fonts; // a report uses a handful of fonts
    // Null until the first use(), and width() dereferences it, so use() has to be called first.
    const Entry* m_current = nullptr;
};

void paintText(QPainter& painter, FontCache& fonts, const PreparedText& text) {
    paintFrame(painter, text.rect, text.frame);
    if (text.lines.isEmpty()) {
        return;
    }
    fonts.use(text.font);
    // The frame may have left its own colour and width in the pen, and text is drawn in the pen's
    // colour.
    if (painter.pen() != QPen(Qt::black)) {
        painter.setPen(Qt::black);
    }
    // Text keeps 2 units free at each side, hence the 4 taken off the width, and 1 unit at the top
    // or bottom. Two lines of 15 in a rectangle 40 high start 1 below its top, 5 when centred and
    // 9 when aligned to the bottom.
    const double innerLeft = text.rect.left() + 2.0;
    const double innerWidth = text.rect.width() - 4.0;
    const double contentHeight = text.lines.size() * text.lineHeight;
    double y = text.rect.top() + 1.0;
    if (text.vAlign == VAlign::Center) {
        y = text.rect.top() + (text.rect.height() - contentHeight) / 2;
    } else if (text.vAlign == VAlign::Bottom) {
        y = text.rect.bottom() - 1.0 - contentHeight;
    }
    for (const QString& line : text.lines) {
        double x = innerLeft;
        if (text.hAlign == HAlign::Right) {
            x = innerLeft + innerWidth - fonts.width(line);
        } else if (text.hAlign == HAlign::Center) {
            x = innerLeft + (innerWidth - fonts.width(line)) / 2;
        }
        // drawText takes the baseline at this point, not the top of the line, so the ascent is
        // added.
        painter.drawText(QPointF(x, y + text.ascent), line);
        y += text.lineHeight;
    }
}

} // namespace

void ReportPainter::paintPage(QPainter& painter, const PreparedPage& page, double unitScale) {
    painter.save();
    painter.scale(unitScale, unitScale);
    FontCache fonts(painter);
    for (const auto& item : page.items) {
        if (const auto* text = std::get_if<PreparedText>(&item)) {
            paintText(painter, fonts, *text);
        } else {
            const auto& picture = std::get<PreparedPicture>(item);
            if (!picture.image.isNull()) {
                painter.drawImage(picture.targetRect(), picture.image);
            }
            // Drawn after the image so that the border stays visible over its edges.
            paintFrame(painter, picture.rect, picture.frame);
        }
    }
    painter.restore();
}

void ReportPainter::render(const PreparedReport& report, QPagedPaintDevice& device, int first,
                           int last) {
    if (report.isEmpty()) {
        return;
    }
    // A negative last means up to the final page, and a larger one is cut to it: with 5 pages,
    // first 2 and last -1 or 9 both print indexes 2 to 4. An empty range returns before the device
    // is touched.
    const int end = last < 0 ? report.pageCount() - 1 : std::min(last, report.pageCount() - 1);
    if (first < 0 || first > end) {
        return;
    }
    const auto layoutOf = [](const PreparedPage& page) {
        const bool landscape = page.orientation == Orientation::Landscape;
        // QPageSize is given the portrait form and QPageLayout turns it, so the sides of a
        // landscape page are swapped here; otherwise it would be turned twice.
        const QSizeF portrait = landscape ? QSizeF(page.paperHeightMm, page.paperWidthMm)
                                          : QSizeF(page.paperWidthMm, page.paperHeightMm);
        return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    };
    // The first page takes its layout before begin() starts the output; later pages set theirs
    // just before newPage(), which applies it.
    device.setPageLayout(layoutOf(report.pages[size_t(first)]));
    QPainter painter;
    if (!painter.begin(&device)) {
        throw Exception(QStringLiteral("No fue posible iniciar la impresión del reporte"));
    }
    for (int i = first; i <= end; ++i) {
        const PreparedPage& page = report.pages[size_t(i)];
        if (i > first) {
            device.setPageLayout(layoutOf(page));
            device.newPage();
        }
        // Full-page rectangle against the printable one: drivers may impose margins.
        const QRectF paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
        const QRectF full = device.pageLayout().fullRectPixels(device.logicalDpiX());
        painter.save();
        // The painter's origin is the corner of the printable area. If that lies 30 x 20 pixels
        // inside the sheet, this shifts by -30, -20, so positions count from the paper's corner.
        // The save and restore around it keep the shift from adding up over pages.
        painter.translate(full.topLeft() - paint.topLeft());
        paintPage(painter, page, device.logicalDpiX() / 96.0);
        painter.restore();
    }
    painter.end();
}

} // namespace tarvik::report
