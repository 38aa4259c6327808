/*
 * Holds a report's design (pages, variables, title) together with its declared functions, its data
 * sets and the last prepared result, and leads them from template to preview. ReportTemplate reads
 * and writes the design, ReportEngine runs it into a PreparedReport, and ReportPreview shows that
 * result, so showing before preparing presents the previous or an empty one. Lookups by name
 * ignore case and return null when nothing matches.
 */
#include "platform/report/Report.h"

#include "platform/core/Exception.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace tarvik::report {

// Takes the identifier after the leading keyword: "function Total(A: Double): Double" gives
// "Total". Text that does not start with function or procedure gives an empty string, which
// declareFunction() uses as its validity test.
QString FunctionDeclaration::name() const {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(?:function|procedure)\s+([A-Za-z_][A-Za-z0-9_]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(declaration);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Starting with an empty result means m_prepared can be copied or shown before the first
// prepareReport().
Report::Report(QObject* parent) : QObject(parent), m_prepared(std::make_shared<PreparedReport>()) {}

Report::~Report() {
    if (m_preview) {
        m_preview->close();
    }
}

ReportPage* Report::addPage(const QString& name) {
    m_pages.push_back(std::make_unique<ReportPage>());
    m_pages.back()->setName(name);
    return m_pages.back().get();
}

ReportPage* Report::findPage(const QString& name) const {
    for (const auto& page : m_pages) {
        if (page->name().compare(name, Qt::CaseInsensitive) == 0) {
            return page.get();
        }
    }
    return nullptr;
}

// Hands ownership to the caller and shifts later pages down by one index. An index out of range
// returns null and changes nothing.
std::unique_ptr<ReportPage> Report::takePage(int index) {
    if (index < 0 || index >= int(m_pages.size())) {
        return {};
    }
    auto page = std::move(m_pages[size_t(index)]);
    m_pages.erase(m_pages.begin() + index);
    return page;
}

// Functions, data sets, title and the prepared pages stay.
void Report::clear() {
    m_pages.clear();
    m_variables.clear();
}

void Report::assignDesign(const Report& other) {
    // Without this check, assigning a report to itself would clear the pages it is about to copy.
    if (&other == this) {
        return;
    }
    m_pages.clear();
    for (const auto& page : other.m_pages) {
        // Each page is copied, so the two designs can be edited apart. Functions, data sets and
        // prepared pages are not taken over.
        m_pages.push_back(std::make_unique<ReportPage>(*page));
    }
    m_variables = other.m_variables;
    m_title = other.m_title;
    m_previewAllowEdit = other.m_previewAllowEdit;
}

// An existing variable keeps its position and the spelling of its name; only category and value
// change.
void Report::setVariable(const QString& category, const QString& name, const QVariant& value) {
    for (auto& variable : m_variables) {
        if (variable.name.compare(name, Qt::CaseInsensitive) == 0) {
            variable.category = category;
            variable.value = value;
            return;
        }
    }
    m_variables.push_back({category, name, value});
}

// The pointer leads to the stored entry itself, so do not hold it across changes to the variables.
const ReportVariable* Report::findVariable(const QString& name) const {
    for (const auto& variable : m_variables) {
        if (variable.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &variable;
        }
    }
    return nullptr;
}

bool Report::removeVariable(const QString& name) {
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
            m_variables.erase(it);
            return true;
        }
    }
    return false;
}

// Lists categories in order of first use. Unlike variable names they are compared with case, so
// "Data" and "data" count as two.
QStringList Report::categories() const {
    QStringList result;
    for (const auto& variable : m_variables) {
        if (!result.contains(variable.category)) {
            result.append(variable.category);
        }
    }
    return result;
}

void Report::declareFunction(const QString& category, const QString& description,
                             const QString& declaration) {
    FunctionDeclaration function{category, description, declaration};
    if (function.name().isEmpty()) {
        throw Exception(QStringLiteral("Declaración de función no válida: %1").arg(declaration));
    }
    // Declaring a name again replaces the earlier entry, even if its parameters differ, so there
    // is no overloading.
    for (auto& existing : m_functions) {
        if (existing.name().compare(function.name(), Qt::CaseInsensitive) == 0) {
            existing = function;
            return;
        }
    }
    m_functions.push_back(std::move(function));
}

const FunctionDeclaration* Report::findFunction(const QString& name) const {
    for (const auto& function : m_functions) {
        if (function.name().compare(name, Qt::CaseInsensitive) == 0) {
            return &function;
        }
    }
    return nullptr;
}

// Null and already registered data sets are ignored.
void Report::addDataSet(ReportDataSet* dataSet) {
    if (dataSet && !dataSets().contains(dataSet)) {
        m_dataSets.append(dataSet);
    }
}

void Report::removeDataSet(ReportDataSet* dataSet) {
    m_dataSets.removeAll(dataSet);
}

ReportDataSet* Report::findDataSet(const QString& userName) const {
    for (const auto& dataSet : m_dataSets) {
        // Entries can be null, so they are tested before use here and in dataSets().
        if (dataSet && dataSet->userName().compare(userName, Qt::CaseInsensitive) == 0) {
            return dataSet;
        }
    }
    return nullptr;
}

QList<ReportDataSet*> Report::dataSets() const {
    QList<ReportDataSet*> result;
    for (const auto& dataSet : m_dataSets) {
        if (dataSet) {
            result.append(dataSet);
        }
    }
    return result;
}

// A clock that has been set replaces the system time, which makes dated output repeatable.
QDateTime Report::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Works on a new object and swaps it in only after the run, so an exception from the engine leaves
// the last result untouched. With clearLastReport false the engine starts from a copy of the
// earlier pages, while the title is always the current one.
void Report::prepareReport(bool clearLastReport) {
    auto prepared = std::make_shared<PreparedReport>();
    if (!clearLastReport) {
        *prepared = *m_prepared;
    }
    prepared->title = m_title;
    ReportEngine(*this).run(*prepared);
    m_prepared = std::move(prepared);
}

// Uses a fresh engine for each call, so no engine state from a prepareReport() run carries over.
QVariant Report::calc(const QString& expression) {
    return ReportEngine(*this).calc(expression);
}

ReportPreview* Report::showPreparedReport(QWidget* parent) {
    if (m_preview) {
        m_preview->close();
    }
    // The settings are copied at this moment; without an export object the defaults apply.
    const PdfExportSettings settings = m_pdfExport ? m_pdfExport->settings() : PdfExportSettings();
    m_preview = new ReportPreview(m_prepared, settings, parent);
    // Raised after m_preview is set and before the window is shown, so a handler can reach it
    // through previewWindow() and adjust it unseen.
    OnPreview(this);
    m_preview->show();
    return m_preview;
}

ReportPreview* Report::showReport(QWidget* parent) {
    prepareReport(true);
    return showPreparedReport(parent);
}

ReportPreview* Report::previewWindow() const {
    return m_preview;
}

// Once released, the window is no longer closed by the destructor or by the next
// showPreparedReport().
ReportPreview* Report::releasePreview() {
    ReportPreview* preview = m_preview;
    m_preview = nullptr;
    return preview;
}

PdfExport* Report::pdfExport() const {
    return m_pdfExport;
}

void Report::setPdfExport(PdfExport* pdfExport) {
    m_pdfExport = pdfExport;
}

QByteArray Report::saveToByteArray() const {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    saveToStream(buffer);
    return data;
}

void Report::loadFromByteArray(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    loadFromStream(buffer);
}

void Report::saveToStream(QIODevice& device) const {
    ReportTemplate::write(*this, device);
}

void Report::loadFromStream(QIODevice& device) {
    ReportTemplate::read(*this, device);
}

// QSaveFile replaces the target only in commit(), so if writing the template throws, a file
// already there keeps its old content.
void Report::saveToFile(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Exception(QStringLiteral("No fue posible crear el archivo %1").arg(path));
    }
    saveToStream(file);
    if (!file.commit()) {
        throw Exception(QStringLiteral("No fue posible escribir el archivo %1").arg(path));
    }
}

void Report::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("No fue posible abrir el archivo %1").arg(path));
    }
    loadFromStream(file);
}

} // namespace tarvik::report
