/*
 * Shows a prepared report page by page in its own window and sends it to a printer, a PDF or a
 * DOCX file. Toolbar actions change the page index or the zoom, and both go through updateState,
 * which hands the current page to the view and brings label and buttons in line. The user's
 * answers come through the replaceable functions in m_dialogs, and the toolbar's print and export
 * work is done inside run, which turns an Exception into an error message. The view borrows its
 * page from m_report, which the window holds for its whole life.
 */
#include "platform/report/ReportPreview.h"

#include "platform/core/Exception.h"
#include "platform/report/DocxWriter.h"
#include "platform/report/ReportPainter.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik::report {

// The page on screen, drawn by the same routine as the printer and the PDF writer.
class PreviewPageView : public QWidget {
public:
    explicit PreviewPageView(QWidget* parent) : QWidget(parent) {}

    // The page is borrowed, so it must stay alive until another call replaces it; null shrinks the
    // view to nothing. The zoom is stored first because unitScale reads it: at zoom 2 and 120 dpi,
    // a page 800 units wide becomes 800 * 2 * 120 / 96 = 2000 pixels wide.
    void setPage(const PreparedPage* page, double zoom) {
        m_page = page;
        m_zoom = zoom;
        const QSizeF size = page ? page->size() * unitScale() : QSizeF(0, 0);
        setFixedSize(size.toSize());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (m_page) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            ReportPainter::paintPage(painter, *m_page, unitScale());
        }
    }

private:
    // One report unit is one pixel at zoom 1 and 96 logical dpi. Sizing and painting share this
    // factor, so the drawing fits the widget exactly.
    double unitScale() const { return m_zoom * logicalDpiX() / 96.0; }

    const PreparedPage* m_page = nullptr;
    double m_zoom = 1;
};

namespace {

// The functions keep the bare owner pointer, so they must not be called after that widget is gone;
// the preview stores them in itself.
PreviewDialogs defaultDialogs(QWidget* owner) {
    PreviewDialogs dialogs;
    dialogs.saveFileName = [owner](const QString& caption, const QString& filter,
                                   bool confirmOverwrite) {
        return QFileDialog::getSaveFileName(owner, caption, QString(), filter, nullptr,
                                            confirmOverwrite ? QFileDialog::Options()
                                                             : QFileDialog::DontConfirmOverwrite);
    };
    dialogs.setupPrinter = [owner](QPrinter& printer) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    dialogs.showError = [owner](const QString& message) {
        QMessageBox::warning(owner, owner->windowTitle(), message);
    };
    return dialogs;
}

} // namespace

// The report must not be null, as its title is read right away. Qt::Window makes this a window of
// its own even when it has a parent.
ReportPreview::ReportPreview(std::shared_ptr<const PreparedReport> report,
                             PdfExportSettings pdfSettings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_report(std::move(report)),
      m_pdfSettings(std::move(pdfSettings)) {
    setObjectName(QStringLiteral("ReportPreview"));
    // Closing deletes the object, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_report->title.isEmpty() ? QStringLiteral("Presentación Preliminar")
                                             : m_report->title);
    m_dialogs = defaultDialogs(this);

    auto* toolBar = new QToolBar(this);
    // The object name given here is the key by which action() finds the button again, and
    // updateState relies on it.
    const auto add = [&](const char* name, const QString& text, auto slot) {
        QAction* action = toolBar->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The lambda drops the checked flag that triggered sends and picks the print overload that
    // asks the user.
    add("actPrint", QStringLiteral("Imprimir"), [this] { print(); });
    add("actExportPdf", QStringLiteral("Exportar a PDF"), [this] { exportPdf(); });
    add("actExportDocx", QStringLiteral("Exportar a Word"), [this] { exportDocx(); });
    toolBar->addSeparator();
    add("actZoomIn", QStringLiteral("Acercar"), [this] { zoomIn(); });
    add("actZoomOut", QStringLiteral("Alejar"), [this] { zoomOut(); });
    toolBar->addSeparator();
    add("actFirst", QStringLiteral("Primera"), [this] { first(); });
    add("actPrior", QStringLiteral("Anterior"), [this] { prior(); });
    m_pageLabel = new QLabel(toolBar);
    toolBar->addWidget(m_pageLabel);
    add("actNext", QStringLiteral("Siguiente"), [this] { next(); });
    add("actLast", QStringLiteral("Última"), [this] { last(); });
    toolBar->addSeparator();
    add("actClose", QStringLiteral("Cerrar"), [this] { close(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PreviewPageView(m_scroll);
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_scroll);
    resize(900, 1000);
    // Comes last because it uses the view, the label and the named actions made above.
    updateState();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setCurrentPage(int page) {
    // Navigation relies on this clamp: prior() on page 0 passes -1 and stays at 0. An empty report
    // gives the range 0..0, so last(), which passes -1 there, also ends at 0.
    m_page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    updateState();
}

void ReportPreview::setZoom(double zoom) {
    // Six steps of zoomIn from 1.0 reach about 3.81; the seventh would be 4.77 and is cut to 4.0.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    updateState();
}

QString ReportPreview::pageText() const {
    if (pageCount() == 0) {
        return QStringLiteral("Sin páginas");
    }
    return QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(pageCount());
}

QAction* ReportPreview::action(const QString& name) const {
    return findChild<QAction*>(name);
}

// Must run after every change of m_page or m_zoom, since nothing else refreshes the view, the
// label and the buttons.
void ReportPreview::updateState() {
    m_view->setPage(pageCount() > 0 ? &m_report->pages[size_t(m_page)] : nullptr, m_zoom);
    m_pageLabel->setText(pageText());
    const bool any = pageCount() > 0;
    action(QStringLiteral("actFirst"))->setEnabled(m_page > 0);
    action(QStringLiteral("actPrior"))->setEnabled(m_page > 0);
    // With three pages, index 2 is the last: 2 + 1 < 3 is false, so both forward buttons go off.
    // An empty report turns them off as well.
    action(QStringLiteral("actNext"))->setEnabled(m_page + 1 < pageCount());
    action(QStringLiteral("actLast"))->setEnabled(m_page + 1 < pageCount());
    action(QStringLiteral("actPrint"))->setEnabled(any);
}

// Only Exception is caught here; other exception types pass through to the caller.
void ReportPreview::run(const std::function<void()>& task) {
    try {
        task();
    } catch (const Exception& error) {
        if (m_dialogs.showError) {
            m_dialogs.showError(error.message());
        }
    }
}

void ReportPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report->title);
    // Printer page numbers start at 1, and the dialog opens with the whole report as its range.
    printer.setFromTo(1, std::max(1, pageCount()));
    if (!m_dialogs.setupPrinter || !m_dialogs.setupPrinter(printer)) {
        return;
    }
    run([&] { print(printer); });
}

void ReportPreview::print(QPrinter& printer) {
    int firstPage = 0;
    int lastPage = -1;
    // A range of 2 to 4 becomes the indexes 1 to 3. A fromPage of 0 means that no range was set,
    // and then 0 and -1 stay, which print the whole report.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        firstPage = printer.fromPage() - 1;
        lastPage = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        firstPage = lastPage = m_page;
    }
    ReportPainter::render(*m_report, printer, firstPage, lastPage);
}

void ReportPreview::exportPdf() {
    if (!m_dialogs.saveFileName) {
        return;
    }
    // The PDF settings decide whether the dialog asks before overwriting; the DOCX export below
    // requests that question itself.
    const QString path = m_dialogs.saveFileName(QStringLiteral("Exportar a PDF"),
                                                QStringLiteral("Archivo PDF (*.pdf)"),
                                                m_pdfSettings.overwritePrompt);
    if (!path.isEmpty()) {
        run([&] { exportToPdf(path); });
    }
}

void ReportPreview::exportDocx() {
    if (!m_dialogs.saveFileName) {
        return;
    }
    const QString path = m_dialogs.saveFileName(QStringLiteral("Exportar a Word"),
                                                QStringLiteral("Documento de Word (*.docx)"), true);
    if (!path.isEmpty()) {
        run([&] { exportToDocx(path); });
    }
}

void ReportPreview::exportToPdf(const QString& path) {
    PdfExport::write(*m_report, path, m_pdfSettings);
}

void ReportPreview::exportToDocx(const QString& path) {
    DocxWriter::write(*m_report, path);
}

} // namespace tarvik::report
