#pragma once

#include "platform/core/Shell.h"

#include <QString>
#include <optional>

namespace tarvik {

// The desktop's spreadsheet program. The setting TARVIK_SPREADSHEET_APP (environment)
// names the program that opens exported workbooks; set but empty, there is none.
// Unset, the desktop's default application for xlsx files is used when it has one.
class SpreadsheetApplication {
public:
    // Looks the program up once per call: exports look again each time.
    static std::optional<SpreadsheetApplication> Start();

    // Opens the workbook in the program, as the user left it after the export.
    ShellResult Open(const QString& workbook) const;
    // Empty when the desktop's default application opens it.
    const QString& Program() const { return m_program; }

    // The codes of the program's number formats (International), as xlsx files write
    // them whatever the desktop's language.
    static QString International(int code);

private:
    explicit SpreadsheetApplication(QString program) : m_program(std::move(program)) {}
    QString m_program;
};

} // namespace tarvik
