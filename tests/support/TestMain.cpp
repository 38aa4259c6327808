#include "platform/core/Shell.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test executable runs inside one QApplication on the offscreen platform, so
// forms, timers and fonts work without a display. A scripted dialog service and a
// recording shell stand behind every test, so a dialog nobody scripted is answered as
// cancelled instead of waiting, and no desktop application is ever started.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tarvik::ScriptedDialogService dialogs;
    tarvik::DialogServiceOverride dialogOverride(dialogs);
    tarvik::RecordingShell shell;
    tarvik::ShellServiceOverride shellOverride(shell);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
