#include "platform/core/Shell.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test executable runs inside one QApplication on the offscreen platform, so
// forms, timers and fonts work without a display. A scripted dialog service and a
// recording shell stand behind every test, so a dialog nobody scripted is answered as
// cancelled instead of waiting, and no desktop application is ever started.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What the module leaves in the temporary folder on purpose (the workbooks a
    // spreadsheet program is to open) goes to a folder of this run, removed at its end.
    const QTemporaryDir temporary;
    if (temporary.isValid()) {
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    }
    tarvik::ScriptedDialogService dialogs;
    tarvik::DialogServiceOverride dialogOverride(dialogs);
    tarvik::RecordingShell shell;
    tarvik::ShellServiceOverride shellOverride(shell);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
