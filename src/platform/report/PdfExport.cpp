#include "platform/report/PdfExport.h"

#include "platform/core/Exception.h"
#include "platform/report/ReportPainter.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace tarvik::report {

PdfExport::PdfExport(QObject* parent) : QObject(parent) {}

void PdfExport::exportReport(const PreparedReport& report, const QString& path) const {
    write(report, path, m_settings);
}

void PdfExport::write(const PreparedReport& report, const QString& path,
                      const PdfExportSettings& settings) {
    const auto failed = [&] {
        return Exception(QStringLiteral("No fue posible escribir el archivo %1").arg(path));
    };
    // Written beside the target and moved over it at the end, so a failure never
    // leaves half a file under the user's name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw failed();
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(settings.resolution);
        writer.setTitle(report.title);
        writer.setCreator(settings.creator);
        if (report.isEmpty()) {
            QPainter painter(&writer);
        } else {
            ReportPainter::render(report, writer);
        }
    }
    if (!file.commit()) {
        throw failed();
    }
}

} // namespace tarvik::report
