#pragma once

#include "platform/report/PreparedReport.h"

namespace tarvik::report {

// Writes the prepared pages as a Word document: every text and picture becomes a
// paragraph frame at its place on the page, so the document shows the same pages.
class DocxWriter {
public:
    // Throws Exception "No fue posible escribir el archivo <path>" when it cannot.
    static void write(const PreparedReport& report, const QString& path);
};

} // namespace tarvik::report
