#pragma once

#include "platform/report/PreparedReport.h"

class QPainter;
class QPagedPaintDevice;

namespace tarvik::report {

// The one paint routine of the reports: preview, printer and PDF all draw through it.
class ReportPainter {
public:
    // Paints a page with its top left at the painter's origin, scaled so that one
    // report unit spans unitScale device pixels.
    static void paintPage(QPainter& painter, const PreparedPage& page, double unitScale);

    // Renders pages first..last (0-based, inclusive; -1 = to the end) on a paged
    // device, each page with its own paper size and orientation. Throws Exception
    // when the device cannot be painted on.
    static void render(const PreparedReport& report, QPagedPaintDevice& device, int first = 0,
                       int last = -1);
};

} // namespace tarvik::report
