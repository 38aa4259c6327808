/*
 * Runs external programs on a file or script and turns their standard output into text, numbers or
 * word positions that tests can check. Everything passes through run(), which starts the process,
 * waits for it and decodes its output as UTF-8. A failure there is recorded in the current test
 * and yields an empty string, so callers carry on with empty text instead of throwing.
 */
#include "FileReaders.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tarvik::test {

QString systemPython() {
    const QString debian = QStringLiteral("/usr/bin/python3");
    // The bare name is left for the process launch to find on PATH.
    return QFileInfo(debian).isExecutable() ? debian : QStringLiteral("python3");
}

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Python may otherwise choose an encoding from the locale when its output is piped, and the
    // result is decoded as UTF-8 below.
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString()
                      << " did not start: " << process.errorString().toStdString();
        return {};
    }
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed process to end, so the QProcess is not destroyed while its child
        // still runs.
        process.waitForFinished(5000);
        ADD_FAILURE() << program.toStdString() << " did not finish within a minute";
        return {};
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ' ' << arguments.join(u' ').toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString runPython(const QString& script, const QStringList& arguments) {
    // With -c the script is itself an argument, and the caller's arguments start at sys.argv[1].
    return run(systemPython(), QStringList{QStringLiteral("-c"), script} + arguments);
}

QString runProgram(const QString& program, const QStringList& arguments) {
    return run(program, arguments);
}

QString pdfText(const QString& file, bool layout) {
    // The final "-" sends the text to standard output instead of a file beside the PDF.
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8"), file,
                          QStringLiteral("-")};
    if (layout) {
        arguments.prepend(QStringLiteral("-layout"));
    }
    return run(QStringLiteral("pdftotext"), arguments);
}

int pdfPages(const QString& file) {
    // Multiline mode lets ^ match at each line start, since the count is not on the first line;
    // "Pages:   3" gives 3.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const auto match = pages.match(run(QStringLiteral("pdfinfo"), {file}));
    if (!match.hasMatch()) {
        ADD_FAILURE() << "pdfinfo gave no page count for " << file.toStdString();
        return 0;
    }
    return match.captured(1).toInt();
}

PdfWords pdfWords(const QString& file) {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([0-9.]+)")re"));
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="[0-9.]+" yMin="[0-9.]+" xMax="([0-9.]+)"[^>]*>([^<]*)<)re"));
    PdfWords result;
    // Takes the first page element only; without one the width stays 0.
    if (const auto m = page.match(html); m.hasMatch()) {
        result.pageWidth = m.captured(1).toDouble();
    }
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The pattern captures the right edge first and the text second, so the two are swapped to
        // fit the pair.
        result.words.append({m.captured(2), m.captured(1).toDouble()});
    }
    return result;
}

// All paragraphs come first and the table cells after them, so the lines do not follow the
// document's order where tables stand between paragraphs.
QString docxText(const QString& file) {
    return runPython(QStringLiteral(R"(
import sys, docx
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    print(p.text)
for t in d.tables:
    for r in t.rows:
        for c in r.cells:
            print(c.text)
)"),
                     {file});
}

} // namespace tarvik::test
