#pragma once

#include "platform/report/PdfExport.h"
#include "platform/report/PreparedReport.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;

namespace tarvik::report {

class PreviewPageView;

// The questions the preview asks the user. The defaults show Qt's dialogs; tests and
// the application's dialog service put their own answers in.
struct PreviewDialogs {
    // A file name to save to, or empty when cancelled.
    std::function<QString(const QString& caption, const QString& filter, bool confirmOverwrite)>
        saveFileName;
    // Lets the user choose and set up the printer; false when cancelled.
    std::function<bool(QPrinter& printer)> setupPrinter;
    std::function<void(const QString& message)> showError;
};

// The preview window of a prepared report: page navigation, zoom, print and export to
// PDF and DOCX. It keeps the pages it shows alive on its own, and deletes itself when
// closed.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    ReportPreview(std::shared_ptr<const PreparedReport> report, PdfExportSettings pdfSettings,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    const PreparedReport& report() const { return *m_report; }
    int pageCount() const { return m_report->pageCount(); }
    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int page);
    void first() { setCurrentPage(0); }
    void prior() { setCurrentPage(m_page - 1); }
    void next() { setCurrentPage(m_page + 1); }
    void last() { setCurrentPage(pageCount() - 1); }

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn() { setZoom(m_zoom * 1.25); }
    void zoomOut() { setZoom(m_zoom / 1.25); }

    QString pageText() const;

    // Print, PDF and DOCX through the dialogs; a failure reaches showError.
    void print();
    void exportPdf();
    void exportDocx();
    // The same without asking; these throw Exception.
    void print(QPrinter& printer);
    void exportToPdf(const QString& path);
    void exportToDocx(const QString& path);

    PreviewDialogs& dialogs() { return m_dialogs; }
    QAction* action(const QString& name) const;

private:
    void updateState();
    void run(const std::function<void()>& task);

    std::shared_ptr<const PreparedReport> m_report;
    PdfExportSettings m_pdfSettings;
    PreviewDialogs m_dialogs;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea* m_scroll = nullptr;
    PreviewPageView* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
};

} // namespace tarvik::report
