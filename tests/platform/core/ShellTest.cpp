/*
 * Checks the two shell services: a recording one, which notes requests and gives a preset answer,
 * and the desktop one, which opens documents and starts programs. Failures come back as a
 * ShellResult with ok false and a message for the user, not as exceptions. The largest test builds
 * files of several kinds and verifies that documentRefusal and openDocument agree on what is
 * turned away.
 */
#include "platform/core/Shell.h"

#include "support/QtPrinters.h"
#include "support/RecordingShell.h"
#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace Qt::StringLiterals;

TEST(RecordingShell, RecordsRequestsAndAnswersAsSet) {
    test::ScopedShell shell;
    EXPECT_TRUE(shellService().openDocument(u"/datos/ayuda.rtf"_s).ok);
    // Until this call the recorder answers ok; from here on it gives the stored failure.
    shell->setResult({false, u"No Fue Posible Abrir la Aplicación Word"_s});
    const ShellResult failed =
        shellService().startProgram({u"libreoffice"_s, u"--writer"_s, u"/datos/a b.docx"_s});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, u"No Fue Posible Abrir la Aplicación Word");
    const auto& requests = shell->requests();
    // The failed request is recorded as well. ASSERT stops the test here, as the lines below index
    // both entries.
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
    // The calls run while this table is being built, so the loop only compares finished results. A
    // name made of blanks counts as no name, and an empty argument list as no program.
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
    // The Unix command true ignores its arguments and exits at once, so starting it has no side
    // effect.
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_TRUE(result.message.isEmpty());
}

// Only documents reach the desktop: what it would run is refused by name.
TEST(DesktopShell, RefusesProgramsLaunchersScriptsAndOtherAddresses) {
    test::TempProductFolder folder;
    // Writes a file, adds the owner's execute bit on request without dropping the other
    // permissions, and returns the full path for the table.
    const auto write = [&](const QString& name, const QByteArray& bytes, bool executable) {
        const QString path = folder.writeFile(name, bytes);
        if (executable) {
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        }
        return path;
    };
    QFile elf(u"/bin/true"_s);
    ASSERT_TRUE(elf.open(QIODevice::ReadOnly));
    // Bytes of a real executable let one row show that content alone is enough for a refusal: that
    // file has no execute bit and no telling extension.
    const QByteArray program = elf.readAll();
    QDir(folder.path()).mkpath(u"carpeta"_s);
    struct Case {
        const char* name;
        QString target;
        bool refused;
    };
    // The rows separate the grounds for refusal. informe.pdf is accepted while informe2.pdf, also
    // a PDF by its content, is refused for its execute bit; leame gives itself away by "#!", and
    // limpiar.sh by its extension. For addresses the scheme decides: http, https and mailto pass,
    // whereas file, ftp and javascript don't.
    const Case cases[] = {
        {"pdf document", write(u"docs/informe.pdf"_s, "%PDF-1.4 prueba", false), false},
        {"text document", write(u"docs/acta.txt"_s, "acta de reunión", false), false},
        {"spreadsheet", write(u"docs/nomina.xlsx"_s, "PK\x03\x04", false), false},
        {"executable bit", write(u"docs/informe2.pdf"_s, "%PDF-1.4", true), true},
        {"program without its bit", write(u"docs/informe"_s, program, false), true},
        {"script by its first line", write(u"docs/leame"_s, "#!/bin/sh\necho\n", false), true},
        {"shell script", write(u"docs/limpiar.sh"_s, "rm -rf x\n", false), true},
        {"launcher", write(u"docs/abrir.desktop"_s, "[Desktop Entry]\nExec=xterm\n", false), true},
        {"windows program", write(u"docs/setup.exe"_s, "MZ", false), true},
        {"folder", folder.path() + u"/carpeta"_s, true},
        {"file address", u"file:///etc/passwd"_s, true},
        {"script address", u"javascript:alert(1)"_s, true},
        {"ftp address", u"ftp://servidor/x"_s, true},
        {"web page", u"https://www.empresa.test/ayuda"_s, false},
        {"plain web page", u"http://intranet/ayuda"_s, false},
        {"mail", u"mailto:rrhh@empresa.test"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = documentRefusal(c.target);
        // An empty refusal means the target may be opened.
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << refusal.toStdString();
        // Accepted targets are not opened here, since that would launch a real application on the
        // machine running the tests. For refused ones openDocument must return the very text
        // documentRefusal gave, with the target named in it.
        if (c.refused) {
            EXPECT_TRUE(refusal.contains(c.target)) << refusal.toStdString();
            const ShellResult opened = DesktopShell().openDocument(c.target);
            EXPECT_FALSE(opened.ok);
            EXPECT_EQ(opened.message, refusal);
        }
    }
}
