#pragma once

#include "platform/report/ReportObjects.h"

#include <QImage>
#include <QStringList>
#include <variant>

namespace tarvik::report {

// A text laid out on a page: its lines are already broken, so every renderer puts the
// same words on the same lines.
struct PreparedText {
    QRectF rect; // page coordinates, report units
    QStringList lines;
    double lineHeight = 0;
    double ascent = 0;
    QFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    Frame frame;
};

struct PreparedPicture {
    QRectF rect;
    QImage image;
    PictureScale scale = PictureScale::Center;
    Frame frame;

    // Where the image lands inside rect.
    QRectF targetRect() const;
};

using PreparedItem = std::variant<PreparedText, PreparedPicture>;

struct PreparedPage {
    double paperWidthMm = 0; // as printed, orientation applied
    double paperHeightMm = 0;
    Orientation orientation = Orientation::Portrait;
    std::vector<PreparedItem> items; // in painting order
    // The design page's margins; items carry their own positions on the page, so only a
    // document that text is typed into (the DOCX writer's section) needs them.
    double leftMarginMm = 0;
    double topMarginMm = 0;
    double rightMarginMm = 0;
    double bottomMarginMm = 0;

    QSizeF size() const { return {paperWidthMm * kUnitsPerMm, paperHeightMm * kUnitsPerMm}; }
};

// The result of running a report: finished pages that the preview, the printer, the
// PDF writer and the DOCX writer all render.
struct PreparedReport {
    QString title;
    std::vector<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.empty(); }
};

} // namespace tarvik::report
