#pragma once

#include "platform/core/Event.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportObjects.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>

class QIODevice;
class QWidget;

namespace tarvik::report {

class PdfExport;
class ReportDataSet;
class ReportPreview;

// A report variable, shown to the designer under its category (" Globales").
struct ReportVariable {
    QString category;
    QString name;
    QVariant value;
};

// A user function the report's expressions may call; the report's OnUserFunction
// answers it. The name is read off the declaration
// ("Function ValorEscrito(pExValor:Extended):string;").
struct FunctionDeclaration {
    QString category;
    QString description;
    QString declaration;

    QString name() const;
};

// A band report: design pages, the datasets it reads, its variables and functions;
// prepareReport() runs it into finished pages that preview, print, PDF and DOCX share.
// Everything of the design is public so a designer can edit it.
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // Design.
    const std::vector<std::unique_ptr<ReportPage>>& pages() const { return m_pages; }
    ReportPage* addPage(const QString& name);
    ReportPage* findPage(const QString& name) const;
    std::unique_ptr<ReportPage> takePage(int index);
    // Drops pages and variables; datasets, declarations and handlers stay.
    void clear();
    // Copies the design (pages, variables, options) of another report.
    void assignDesign(const Report& other);

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    bool previewAllowEdit() const { return m_previewAllowEdit; }
    void setPreviewAllowEdit(bool on) { m_previewAllowEdit = on; }

    // Variables, in the order they were declared.
    const std::vector<ReportVariable>& variables() const { return m_variables; }
    // Adds the variable, or moves an existing one of that name to the category and value.
    void setVariable(const QString& category, const QString& name, const QVariant& value = {});
    const ReportVariable* findVariable(const QString& name) const;
    bool removeVariable(const QString& name);
    QStringList categories() const;

    // User functions.
    void declareFunction(const QString& category, const QString& description,
                         const QString& declaration);
    const std::vector<FunctionDeclaration>& functions() const { return m_functions; }
    const FunctionDeclaration* findFunction(const QString& name) const;

    // Datasets, by user name; the report does not own them and forgets one destroyed.
    void addDataSet(ReportDataSet* dataSet);
    void removeDataSet(ReportDataSet* dataSet);
    ReportDataSet* findDataSet(const QString& userName) const;
    QList<ReportDataSet*> dataSets() const;

    // The moment [DATE] and [TIME] show, and their formats (Qt patterns).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const;
    QString dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString& format) { m_dateFormat = format; }
    QString timeFormat() const { return m_timeFormat; }
    void setTimeFormat(const QString& format) { m_timeFormat = format; }

    // Running. prepareReport throws Exception (Spanish message) on a bad expression, an
    // unknown dataset, field, variable or function; the previous result then stays.
    void prepareReport(bool clearLastReport = true);
    // The value of one expression (as inside [..]) against the report's datasets at
    // their current rows, its variables and functions; throws as prepareReport does.
    QVariant calc(const QString& expression);
    const PreparedReport& preparedReport() const { return *m_prepared; }
    std::shared_ptr<const PreparedReport> sharedPreparedReport() const { return m_prepared; }
    // Opens the preview window (not modal) on the prepared pages and fires OnPreview.
    ReportPreview* showPreparedReport(QWidget* parent = nullptr);
    ReportPreview* showReport(QWidget* parent = nullptr);
    ReportPreview* previewWindow() const;
    // Hands the preview window over to the caller: the report no longer closes it when
    // it is destroyed, so the window can outlive the report that made it.
    ReportPreview* releasePreview();

    // The PDF settings the preview's export uses; none gives the defaults.
    void setPdfExport(PdfExport* pdfExport);
    PdfExport* pdfExport() const;

    // Templates in our own versioned XML form; loading replaces the design whole.
    QByteArray saveToByteArray() const;
    void loadFromByteArray(const QByteArray& data);
    void saveToStream(QIODevice& device) const;
    void loadFromStream(QIODevice& device);
    void saveToFile(const QString& path) const;
    void loadFromFile(const QString& path);

    // A variable's value: the declared value, then whatever the handler sets.
    Event<const QString&, QVariant&> OnGetValue;
    // A call of a declared function: name as written, evaluated arguments, result.
    Event<const QString&, const QVariantList&, QVariant&> OnUserFunction;
    // The preview window exists and is about to show (previewWindow() is set).
    Event<Report*> OnPreview;

private:
    friend class ReportTemplate;

    std::vector<std::unique_ptr<ReportPage>> m_pages;
    std::vector<ReportVariable> m_variables;
    std::vector<FunctionDeclaration> m_functions;
    QList<QPointer<ReportDataSet>> m_dataSets;
    QString m_title;
    bool m_previewAllowEdit = true;
    std::function<QDateTime()> m_clock;
    QString m_dateFormat = QStringLiteral("dd/MM/yyyy");
    QString m_timeFormat = QStringLiteral("HH:mm:ss");
    std::shared_ptr<PreparedReport> m_prepared;
    QPointer<ReportPreview> m_preview;
    QPointer<PdfExport> m_pdfExport;
};

} // namespace tarvik::report
