/*
 * Drives the help-opening code against a recording shell and scripted dialogs. A click takes a
 * data set bound to an in-process session and a program code; the outcome is read back from the
 * shell's requests, the error page on disk, the dialog calls or a thrown exception. The program's
 * registered file gets a folder or address in front of it, and a generated HTML page opens instead
 * when there is no row or the file is refused.
 */
#include "framework/dialogs/Ayuda.h"
#include "DialogFixtures.h"
#include "data/InProcessSession.h"
#include "data/SClientDataSet.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "support/RecordingShell.h"
#include "support/ScopedServices.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// %1 takes the message after escaping. The page is compared whole, so tabs and line ends count
// too.
const QString kPaginaEsperada = QStringLiteral(
    "<html>\n"
    "\t<head>\n"
    "\t\t<title>Ayuda de TarviK </title>\n"
    "\t</head>\n"
    "\t<body BGCOLOR=\"#cbdbea\">\n"
    "\t  <H1><font face=\"Arial\" size=\"3\"><b>No fue posible localizar el archivo de ayuda "
    "seleccionado</b></font></H1>\n"
    "\t  <p><font face=\"Arial\" size=\"2\">%1</font>\n"
    "\t</body>\n"
    "</html>\n");

class AyudaTest : public ::testing::Test {
protected:
    AyudaTest() {
        cds.setObjectName(QStringLiteral("CdsTemporal"));
        cds.setRemoteServer(&server.connection);
        cds.setProviderName(QStringLiteral("DtsPTemporal"));
        Application::instance().setTitle(QStringLiteral("Log Interface Documental"));
    }

    QString pagina() const { return server.folder.file(QStringLiteral("qdblocal/errayuda.html")); }
    QString leerPagina() const {
        QFile file(pagina());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }
    // Gathers the arguments of the requests since the last shell->clear(), so a loop has to clear
    // before each click. A wrong kind is reported but does not stop the gathering.
    QStringList abiertos() {
        QStringList targets;
        for (const RecordingShell::Request& request : shell->requests()) {
            EXPECT_EQ(request.kind, RecordingShell::Request::Kind::OpenDocument);
            targets += request.arguments;
        }
        return targets;
    }
    // Has no WHERE, so each row of GN_PROGR gets the name. The name is pasted between quotes and
    // must not contain one.
    void registrarAyuda(const QString& archivo) {
        test::execSqlOnFile(server.settings.path,
                            QStringLiteral("UPDATE GN_PROGR SET RTF_HELP = '%1'").arg(archivo));
    }

    // Declared before cds so that cds, which points at server.connection, is destroyed first.
    test::InProcessSession server{0};
    test::ScopedShell shell;
    test::ScopedDialogScript dialogs;
    SClientDataSet cds;
};

TEST_F(AyudaTest, WithoutHelpIniTheFileOpensFromTheDefaultFolder) {
    // The program code is stored in another letter case.
    Ayuda::Ayuda1Click(cds, QStringLiteral("qgnrexan"));
    EXPECT_EQ(abiertos(),
              QStringList{server.folder.path() + QStringLiteral("/Ayuda/QGnRexan.pdf")});
    // The parameter still holds the caller's spelling, so the match does not come from rewriting
    // the code.
    EXPECT_EQ(cds.Params().ParamByName(QStringLiteral("P_COD_PROG")).AsString(), u"qgnrexan");
    EXPECT_FALSE(QFile::exists(pagina()));
}

TEST_F(AyudaTest, HelpIniNamesTheFolderOrAddressOfTheAyudasSubFolder) {
    struct Case {
        const char* servidor;
        QString expected;
    };
    // One value lacks the final slash and the other has it; both must give a single slash before
    // Ayudas.
    const Case cases[] = {
        {"/srv/compartida/tarvik", QStringLiteral("/srv/compartida/tarvik/Ayudas/QGnRexan.pdf")},
        {"http://ayudas.example/tarvik/",
         QStringLiteral("http://ayudas.example/tarvik/Ayudas/QGnRexan.pdf")},
    };
    for (const Case& c : cases) {
        // Rewritten on each pass, so the second click passes only if help.ini is read again.
        server.folder.writeFile(QStringLiteral("Version/help.ini"),
                                QByteArray("[AYUDAS]\nServidorWeb=") + c.servidor + "\n");
        shell->clear();
        Ayuda::Ayuda1Click(cds, QStringLiteral("QGnRexan"));
        EXPECT_EQ(abiertos(), QStringList{c.expected}) << c.servidor;
    }
}

TEST_F(AyudaTest, MissingRowWritesAndShowsTheNotFoundPage) {
    // Called for its effect on the folder: the page can be written after it, while
    // PageFolderMissingIsAnError skips it and expects a failure.
    server.folder.file(QStringLiteral("qdblocal/.keep"));
    Ayuda::Ayuda1Click(cds, QStringLiteral("QGnOtro"));
    EXPECT_EQ(abiertos(), QStringList{pagina()});
    EXPECT_EQ(leerPagina(), kPaginaEsperada.arg(QString()));
    EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(AyudaTest, ProgramsAndScriptsAreNeverOpened) {
    server.folder.file(QStringLiteral("qdblocal/.keep"));
    // A name without an extension is refused like the scripts and the .exe.
    for (const char* archivo : {"instalar.sh", "ayuda.desktop", "QGnRexan", "ayuda.exe"}) {
        registrarAyuda(QString::fromLatin1(archivo));
        shell->clear();
        Ayuda::Ayuda1Click(cds, QStringLiteral("QGnRexan"));
        EXPECT_EQ(abiertos(), QStringList{pagina()}) << archivo;
        EXPECT_EQ(leerPagina(),
                  kPaginaEsperada.arg(QStringLiteral("El archivo de ayuda registrado (%1) no es "
                                                     "un documento y no se abre.")
                                          .arg(QString::fromLatin1(archivo))));
    }
    // An upper-case extension still counts as a document, and the angle brackets reach the shell
    // unescaped, unlike text written into the page.
    registrarAyuda(QStringLiteral("Manual <QGnRexan>.HTML"));
    shell->clear();
    Ayuda::Ayuda1Click(cds, QStringLiteral("QGnRexan"));
    EXPECT_EQ(abiertos(),
              QStringList{server.folder.path() + QStringLiteral("/Ayuda/Manual <QGnRexan>.HTML")});
}

TEST_F(AyudaTest, PageMessageIsWrittenAsText) {
    server.folder.file(QStringLiteral("qdblocal/.keep"));
    EXPECT_EQ(GenerarPaginaErrorAyuda(QStringLiteral("a < b & \"c\"")), pagina());
    EXPECT_EQ(leerPagina(), kPaginaEsperada.arg(QStringLiteral("a &lt; b &amp; &quot;c&quot;")));
}

TEST_F(AyudaTest, PageFolderMissingIsAnError) {
    try {
        Ayuda::Ayuda1Click(cds, QStringLiteral("QGnOtro"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        // pagina() calls folder.file too, so it is used here only after the click has failed.
        EXPECT_EQ(e.message(), QStringLiteral("No fue posible crear el archivo %1").arg(pagina()));
    }
    EXPECT_TRUE(shell->requests().empty());
}

TEST_F(AyudaTest, WhatTheShellCannotOpenItReportsInAnErrorBox) {
    shell->setResult({false, QStringLiteral("No se encontró el archivo \"x\".")});
    // Result and answer are both set before the click, because the box is raised and answered
    // inside it.
    dialogs << DialogAnswer::press(DialogButton::OK);
    Ayuda::Ayuda1Click(cds, QStringLiteral("QGnRexan"));
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text, u"No se encontró el archivo \"x\".");
    EXPECT_EQ(dialogs->calls()[0].caption, u"Log Interface Documental");
    EXPECT_EQ(dialogs->calls()[0].type, MessageType::Error);
}

} // namespace
