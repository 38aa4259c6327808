#pragma once

#include "platform/report/PreparedReport.h"

#include <QObject>

namespace tarvik::report {

// What a report's PDF export is set to. Our writer does not encrypt, so the four
// permissions are what every file allows; they are kept so a report states them.
struct PdfExportSettings {
    int quality = 95; // image quality, percent
    bool showProgress = true;
    bool overwritePrompt = false; // ask before replacing an existing file
    bool allowPrint = true;
    bool allowModify = true;
    bool allowCopy = true;
    bool allowAnnotate = true;
    QString creator = QStringLiteral("TarviK");
    int resolution = 600; // dots per inch of the page geometry
};

// The PDF export filter of a data module (frxPDFExport): its settings, and the writer.
class PdfExport : public QObject {
    Q_OBJECT
public:
    explicit PdfExport(QObject* parent = nullptr);

    const PdfExportSettings& settings() const { return m_settings; }
    PdfExportSettings& settings() { return m_settings; }
    void setSettings(const PdfExportSettings& settings) { m_settings = settings; }

    // Writes all pages to path, replacing a file of that name. Throws Exception
    // "No fue posible escribir el archivo <path>" when it cannot.
    void exportReport(const PreparedReport& report, const QString& path) const;
    static void write(const PreparedReport& report, const QString& path,
                      const PdfExportSettings& settings);

private:
    PdfExportSettings m_settings;
};

} // namespace tarvik::report
