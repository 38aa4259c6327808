#pragma once

#include "platform/report/ReportEngine.h"

#include <QString>

// The baseline of the report benchmarks: the prepared pages' texts and pictures at
// their places, drawn straight onto a QPdfWriter with no report machinery in between.
void bareWrite(const tarvik::report::PreparedReport& prepared, const QString& path);
