#pragma once

#include <QString>
#include <QStringList>
#include <utility>

namespace tarvik::test {

// Files judged by the readers of their formats, as another program would read them. Each
// fails the test (and gives an empty answer) when the reader fails or takes over a minute.

// Debian's python3 (where python3-openpyxl, python3-docx live), else the first on PATH.
QString systemPython();
// A Python script run on the arguments; its standard output.
QString runPython(const QString& script, const QStringList& arguments = {});
// A program run on the arguments; its standard output.
QString runProgram(const QString& program, const QStringList& arguments);
// The text of a PDF (pdftotext, -layout unless told; without it wrapped lines read as
// one paragraph), and its page count (pdfinfo).
QString pdfText(const QString& file, bool layout = true);
int pdfPages(const QString& file);
// The words of a PDF with their right edges, and the first page's width, in points
// (pdftotext -bbox): whether a text was drawn inside the page.
struct PdfWords {
    QList<std::pair<QString, double>> words; // text, right edge
    double pageWidth = 0;
};
PdfWords pdfWords(const QString& file);
// The paragraphs and table cells of a DOCX (python-docx), one a line.
QString docxText(const QString& file);

} // namespace tarvik::test
