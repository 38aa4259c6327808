/*
 * Draws prepared pages onto a PDF by walking their items in order: texts go line by line from
 * stored positions, pictures into their target rectangles, and no layout is worked out here.
 */
#include "BareReportWriter.h"

#include "platform/report/PdfExport.h"

#include <QPainter>
#include <QPdfWriter>

using namespace tarvik::report;

void bareWrite(const tarvik::report::PreparedReport& prepared, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(PdfExportSettings().resolution);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double scale = writer.logicalDpiX() / 96.0;
    painter.scale(scale, scale);
    // The painter's scale enlarges text too, so the font shrinks by the inverse: at 600 dpi the
    // scale is 6.25 and a 10 point font is set to 1.6, which prints as 10.
    const double fontFactor = 96.0 / writer.logicalDpiY();
    for (int p = 0; p < prepared.pageCount(); ++p) {
        // The writer starts with its first page open; a break there would leave a blank sheet in
        // front.
        if (p > 0) {
            writer.newPage();
        }
        for (const auto& item : prepared.pages[size_t(p)].items) {
            if (const auto* text = std::get_if<PreparedText>(&item)) {
                QFont font = text->font;
                font.setPointSizeF(font.pointSizeF() * fontFactor);
                painter.setFont(font);
                double y = text->rect.top() + kMemoPaddingY + text->ascent;
                for (const QString& line : text->lines) {
                    painter.drawText(QPointF(text->rect.left() + kMemoPaddingX, y), line);
                    y += text->lineHeight;
                }
            } else {
                const auto& picture = std::get<PreparedPicture>(item);
                painter.drawImage(picture.targetRect(), picture.image);
            }
        }
    }
}
