#pragma once

class QIODevice;

namespace tarvik::report {

class Report;

// Our own template form: XML, root <TarvikReport version="1">, holding a report's
// design whole (options, variables, pages, bands, objects). Reading is all or
// nothing: a template that does not read leaves the report as it was.
class ReportTemplate {
public:
    static constexpr int kVersion = 1;

    static void write(const Report& report, QIODevice& device);
    // Throws Exception "La plantilla del reporte no es válida: ..." or, for a template
    // of a later version, "La plantilla del reporte es de una versión no soportada: N".
    static void read(Report& report, QIODevice& device);
};

} // namespace tarvik::report
