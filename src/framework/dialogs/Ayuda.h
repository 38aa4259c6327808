#pragma once

#include <QString>

namespace tarvik {

class TClientDataSet;

// The help command of the module forms. The help files lie in the sub-folder
// "Ayudas" of the location that help.ini names (section AYUDAS, key ServidorWeb: a
// folder, a shared folder or a web address), or in "Ayuda" under the product folder
// when help.ini does not name one. GN_PROGR tells which file belongs to a program.
namespace Ayuda {

QString CarpetaAyuda();
// The help-not-found page under the product folder.
QString RutaPaginaErrorAyuda();
// Whether a help file name is of a document type the desktop may open; programs,
// scripts, launchers and anything unknown are refused.
bool EsDocumentoAyuda(const QString& fileName);

// Opens the program's help file through the desktop shell. Without a registered
// file, or with one that is not a document, the help-not-found page is written and
// shown instead; what the shell cannot open it reports in an error box. CdsTemporal
// is the form's dataset on the generic provider. Throws Exception when the page
// cannot be written.
void Ayuda1Click(TClientDataSet& CdsTemporal, const QString& gStPrograma);

} // namespace Ayuda

// Writes (or rewrites) the help-not-found page with the message M and returns its
// path. Throws Exception when the file cannot be written.
QString GenerarPaginaErrorAyuda(const QString& M);

} // namespace tarvik
