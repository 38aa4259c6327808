#pragma once

#include "platform/report/PreparedReport.h"

#include <QFontMetricsF>
#include <QVariant>

namespace tarvik::report {

class Report;

// Runs a report's design over its datasets into pages: bands are laid out top to
// bottom, a master band once per row of its dataset, a new page when the next row
// would reach the page footer.
class ReportEngine {
public:
    explicit ReportEngine(Report& report);
    // Appends the pages to out; throws Exception before writing anything when the
    // design does not compile.
    void run(PreparedReport& out);
    // One expression outside a run (no page: PAGE# is 0), e.g. a query parameter.
    QVariant calc(const QString& expression);

private:
    Report& m_report;
};

// Text measurement at the report's own resolution (96 dots per inch), the same on
// every machine and for every output.
QFontMetricsF reportFontMetrics(const QFont& font);
QFont reportFont(const QFont& font);

// Breaks text into lines of at most width units (explicit line breaks kept).
QStringList breakLines(const QString& text, const QFontMetricsF& metrics, double width,
                       bool wordWrap);

inline constexpr double kMemoPaddingX = 2.0;
inline constexpr double kMemoPaddingY = 1.0;

} // namespace tarvik::report
