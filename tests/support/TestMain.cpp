#include "platform/core/Shell.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's walk of the thread-local blocks of a library loaded at run time
// (the module) crashes at exit under a UTF-8 locale with this C library; the tests keep
// no memory there.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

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
