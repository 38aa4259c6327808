#pragma once

#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tarvik::report::test {

// The text of a PDF as an independent reader (pdftotext) sees it, page by page, in
// layout order; empty with a failure recorded when the tool cannot run.
QStringList pdfPages(const QString& path);
// Words of a PDF's first page with their boxes in points, as pdftotext -bbox gives them.
struct PdfWord {
    QString text;
    QRectF box;
};
std::vector<PdfWord> pdfWords(const QString& path);
// "Pages:" and "Page size:" of pdfinfo.
QString pdfInfo(const QString& path, const QString& key);
bool hasPopplerTools();

// A file of a zip package, read with libzip; empty when missing.
QByteArray zipEntry(const QString& path, const QString& name);

// A small BMP image, as a company logo blob.
QByteArray logoBmp();

// A company dataset "QryGnEmpre" with one row, and a row dataset "frxDBDRows" with
// count rows (CODE = 1..count, NAME = "Registro <n>").
struct Fixture {
    Fixture();
    void fillRows(int count);

    Report report;
    MemoryReportDataSet company;
    MemoryReportDataSet rows;
};

// A Letter page with a page header (logo, company name, page number), a master band
// of one memo "Fila: [frxDBDRows."NAME"]" 20 units high and a footer "Usuario: [gStCodUsua]".
ReportPage* addListPage(Report& report);

} // namespace tarvik::report::test
