/*
 * Finds a program's help file in the database, joins it to the configured help location and has
 * the desktop shell open it. Ayuda1Click drives the sequence: CarpetaAyuda gives the location, the
 * query gives the file name and EsDocumentoAyuda decides whether it may be opened. A missing or
 * refused file leads to a local error page, written by GenerarPaginaErrorAyuda and opened through
 * the same shell.
 */
#include "Ayuda.h"

#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProductFolder.h"
#include "platform/core/Shell.h"
#include "platform/core/WindowsPath.h"
#include "platform/db/ClientDataSet.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace tarvik {

namespace {

// Default that ReadString returns when the key is absent; a key holding this very word is treated
// the same way.
const QString kSinCarpeta = QStringLiteral("ERROR");

bool isWebAddress(const QString& location) {
    return location.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString joinLocation(const QString& folder, const QString& relative) {
    if (isWebAddress(folder)) {
        // Slashes are trimmed on both sides so that exactly one joins the parts: a base ending in
        // "docs//" with "\guias\a.pdf" ends in "docs/guias/a.pdf".
        QString base = folder;
        while (base.endsWith(u'/')) {
            base.chop(1);
        }
        QString rest = relative;
        rest.replace(u'\\', u'/');
        while (rest.startsWith(u'/')) {
            rest.remove(0, 1);
        }
        return base + u'/' + rest;
    }
    return WindowsPath::join(folder, relative);
}

void showShellFailure(const QString& message) {
    MessageBox(message, Application::instance().Title(), MessageType::Error, Buttons::OK());
}

// A shell failure here ends in a message box and not in another error page, so the error path
// cannot loop. An Exception from writing the page passes through to the caller.
void mostrarPaginaError(const QString& mensaje) {
    const QString page = GenerarPaginaErrorAyuda(mensaje);
    const ShellResult result = shellService().openDocument(page);
    if (!result.ok) {
        showShellFailure(result.message);
    }
}

} // namespace

QString Ayuda::CarpetaAyuda() {
    const TIniFile ini(ProductFolder::helpIni());
    const QString servidor =
        ini.ReadString(QStringLiteral("AYUDAS"), QStringLiteral("ServidorWeb"), kSinCarpeta);
    if (servidor != kSinCarpeta) {
        return joinLocation(servidor, QStringLiteral("Ayudas"));
    }
    return ProductFolder::subPath(QStringLiteral("Ayuda"));
}

QString Ayuda::RutaPaginaErrorAyuda() {
    return ProductFolder::subPath(QStringLiteral("qdblocal/errayuda.html"));
}

bool Ayuda::EsDocumentoAyuda(const QString& fileName) {
    static const QStringList documentTypes{
        QStringLiteral("pdf"), QStringLiteral("htm"),   QStringLiteral("html"),
        QStringLiteral("mht"), QStringLiteral("mhtml"), QStringLiteral("chm"),
        QStringLiteral("hlp"), QStringLiteral("rtf"),   QStringLiteral("txt"),
        QStringLiteral("doc"), QStringLiteral("docx"),  QStringLiteral("odt"),
        QStringLiteral("xps"), QStringLiteral("epub"),
    };
    // The folder is cut off first, so a dot in a folder name is not taken for the start of an
    // extension.
    const QString name = WindowsPath::fileName(fileName);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Refuses names without a dot and names that only start with one, such as ".pdf". Only the
    // last extension counts: "manual.pdf.exe" is judged as "exe".
    if (dot <= 0) {
        return false;
    }
    return documentTypes.contains(name.mid(dot + 1).trimmed(), Qt::CaseInsensitive);
}

void Ayuda::Ayuda1Click(TClientDataSet& CdsTemporal, const QString& gStPrograma) {
    const QString carpeta = CarpetaAyuda();
    // The dataset is borrowed from the form: its previous query is closed here, and this one is
    // left open on return.
    CdsTemporal.Close();
    CdsTemporal.SetCommandText(
        QStringLiteral(" select * from gn_progr  where upper (cod_prog) = upper(:P_COD_PROG) "));
    CdsTemporal.Params().ParamByName(QStringLiteral("P_COD_PROG")).setAsString(gStPrograma);
    CdsTemporal.Open();
    const QString archivo =
        CdsTemporal.FieldByName(QStringLiteral("rtf_help"))->AsString().trimmed();
    if (archivo.isEmpty()) {
        // With an empty message the page shows only its fixed heading.
        mostrarPaginaError(QString());
        return;
    }
    if (!EsDocumentoAyuda(archivo)) {
        mostrarPaginaError(
            QStringLiteral("El archivo de ayuda registrado (%1) no es un documento y no se abre.")
                .arg(archivo));
        return;
    }
    const ShellResult result = shellService().openDocument(joinLocation(carpeta, archivo));
    if (!result.ok) {
        showShellFailure(result.message);
    }
}

QString GenerarPaginaErrorAyuda(const QString& M) {
    const QString path = Ayuda::RutaPaginaErrorAyuda();
    // The text goes to a temporary file that replaces the page on commit, so a failed write leaves
    // an earlier page intact. The folder must already exist, as opening does not create it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        throw Exception(QStringLiteral("No fue posible crear el archivo %1").arg(path));
    }
    {
        // The inner block ends the stream's life before the commit; its destructor flushes the
        // buffered text into the file, which would otherwise be committed incomplete.
        QTextStream out(&file);
        out << "<html>\n"
            << "\t<head>\n"
            << "\t\t<title>" << QStringLiteral("Ayuda de TarviK") << " </title>\n"
            << "\t</head>\n"
            << "\t<body BGCOLOR=\"#cbdbea\">\n"
            << "\t  <H1><font face=\"Arial\" size=\"3\"><b>No fue posible localizar el archivo "
               "de ayuda seleccionado</b></font></H1>\n"
            << "\t  <p><font face=\"Arial\" size=\"2\">" << M.toHtmlEscaped() << "</font>\n"
            << "\t</body>\n"
            << "</html>\n";
    }
    if (!file.commit()) {
        throw Exception(QStringLiteral("No fue posible escribir el archivo %1").arg(path));
    }
    return path;
}

} // namespace tarvik
