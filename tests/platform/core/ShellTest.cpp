#include "platform/core/Shell.h"

#include "support/QtPrinters.h"
#include "support/RecordingShell.h"
#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <gtest/gtest.h>

using namespace tarvik;
using namespace Qt::StringLiterals;

TEST(RecordingShell, RecordsRequestsAndAnswersAsSet) {
    test::ScopedShell shell;
    EXPECT_TRUE(shellService().openDocument(u"/datos/ayuda.rtf"_s).ok);
    shell->setResult({false, u"No Fue Posible Abrir la Aplicación Word"_s});
    const ShellResult failed =
        shellService().startProgram({u"libreoffice"_s, u"--writer"_s, u"/datos/a b.docx"_s});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, u"No Fue Posible Abrir la Aplicación Word");
    const auto& requests = shell->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, RecordingShell::Request::Kind::OpenDocument);
    EXPECT_EQ(requests[0].arguments, QStringList{u"/datos/ayuda.rtf"_s});
    EXPECT_EQ(requests[1].kind, RecordingShell::Request::Kind::StartProgram);
    EXPECT_EQ(requests[1].arguments,
              (QStringList{u"libreoffice"_s, u"--writer"_s, u"/datos/a b.docx"_s}));
}

TEST(DesktopShell, ReportsWhatCannotBeOpenedOrStarted) {
    test::TempProductFolder folder;
    DesktopShell shell;
    const QString missing = folder.path() + u"/Ayuda/no-existe.rtf"_s;
    struct Case {
        ShellResult result;
        QString message;
    };
    const Case cases[] = {
        {shell.openDocument(missing), u"No se encontró el archivo \""_s + missing + u"\"."_s},
        {shell.openDocument(u"  "_s), u"No se indicó el archivo a abrir."_s},
        {shell.startProgram({}), u"No se indicó el programa a ejecutar."_s},
        {shell.startProgram({u"winword.exe"_s, u"plantilla.docx"_s}),
         u"No se encontró el programa \"winword.exe\"."_s},
        {shell.startProgram({folder.path() + u"/nada"_s}),
         u"No se encontró el programa \""_s + folder.path() + u"/nada\"."_s},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.ok);
        EXPECT_EQ(c.result.message, c.message);
    }
}

TEST(DesktopShell, StartsAProgramFromAnArgumentVector) {
    DesktopShell shell;
    // The argument reaches the program as one word; nothing interprets it.
    const ShellResult result = shell.startProgram({u"true"_s, u"; touch /nunca"_s});
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_TRUE(result.message.isEmpty());
}
