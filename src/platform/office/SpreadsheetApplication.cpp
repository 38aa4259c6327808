/*
 * Picks the program that opens exported workbooks and hands files to it through the shell service.
 * Start yields a named program, an object with an empty name, or nothing; Open reads the empty
 * name as the desktop's own handler. The number-format letters are a fixed table and need no
 * program.
 */
#include "SpreadsheetApplication.h"

#include <QProcess>
#include <QStandardPaths>

namespace tarvik {

namespace {

const char kSetting[] = "TARVIK_SPREADSHEET_APP";
const char kXlsxType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// Blocks the caller for up to five seconds, and up to one more once the query has been killed.
bool desktopHasXlsxApplication() {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) {
        return false;
    }
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                          QString::fromLatin1(kXlsxType)});
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // Exit code 0 is not enough: output that is blank after trimming counts as no application.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
           !process.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

std::optional<SpreadsheetApplication> SpreadsheetApplication::Start() {
    // A set variable decides alone: with only spaces in it the result is nothing, and the desktop
    // is not asked.
    if (qEnvironmentVariableIsSet(kSetting)) {
        const QString program = qEnvironmentVariable(kSetting).trimmed();
        if (program.isEmpty()) {
            return std::nullopt;
        }
        return SpreadsheetApplication(program);
    }
    if (desktopHasXlsxApplication()) {
        return SpreadsheetApplication(QString());
    }
    return std::nullopt;
}

ShellResult SpreadsheetApplication::Open(const QString& workbook) const {
    if (m_program.isEmpty()) {
        return shellService().openDocument(workbook);
    }
    return shellService().startProgram({m_program, workbook});
}

QString SpreadsheetApplication::International(int code) {
    switch (code) {
    case 17:
        return QStringLiteral("/");
    case 18:
        return QStringLiteral(":");
    case 19:
        return QStringLiteral("y");
    case 20:
        return QStringLiteral("m");
    case 21:
        return QStringLiteral("d");
    case 22:
        return QStringLiteral("h");
    case 23:
        return QStringLiteral("m");
    case 24:
        return QStringLiteral("s");
    default:
        // Codes outside 17 to 24 give a null string.
        return {};
    }
}

} // namespace tarvik
