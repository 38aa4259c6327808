#pragma once

#include <QString>

namespace tarvik {

namespace report {
class Report;
}

// The log report: Letter paper with 10 mm margins; a page header with the company's
// logo, name and NIT, the titles, page, date and time; one band per log row of
// "frxDBDGnRexan"; a page footer with the program and the user. The company comes
// from "QryGnEmpre". Replaces whatever design the report had.
void DisenarReporteLog(report::Report& report);

// The platform's short date pattern ("dd/mm/yyyy", "d-m-yy", ...) written as a Qt
// date pattern, the date separator put in place of "/".
QString qtDatePattern(const QString& shortDateFormat, QChar dateSeparator);

} // namespace tarvik
