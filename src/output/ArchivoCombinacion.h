#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace tarvik {

class SClientDataSet;

// The proposals of a new Word merge numbered n of a master form.
struct NombresCombinacion {
    QString nombre;    // "Combinación Word n"
    QString datos;     // "CW_Data" nn "_" form ".txt"
    QString plantilla; // "CW_Plan" nn "_" form ".docx"
};
NombresCombinacion NombresPorDefecto(int numero, const QString& forma);

// The merge folder proposed to the user: "Tarvik Combinacion Word" in the desktop
// folder of the desktop session (XDG), with a trailing separator; created when missing.
// Empty when it cannot be created.
QString CarpetaCombinacionWord();

// A value as one column of the data file: a TAB or a line break would break the
// file's columns and lines, so each becomes a blank.
QString ValorArchivoPlano(const QString& value);

// One line of the data file: every value followed by a TAB.
QString LineaArchivoPlano(const QStringList& values);

// Writes the lines as UTF-8 with a byte-order mark, each ending with CR LF, replacing
// the file only once it is completely written. Throws Exception with the reason.
void EscribirArchivoPlano(const QString& path, const QStringList& lines);

// Whether path is a regular file (not a link) lying directly or deeper inside one of
// the folders.
bool ArchivoDentroDeCarpetas(const QString& path, const QStringList& carpetas);

// Whether a file may be written at path: its folder lies inside one of the folders and
// the path is not a link or anything but a regular file.
bool RutaEscribibleEnCarpetas(const QString& path, const QStringList& carpetas);

// The same file named by two stored paths, whether or not it exists.
bool MismoArchivo(const QString& a, const QString& b);

// The folders a user chose with the folder buttons of the merge forms in this session;
// with the proposed folder they are where deleting a merge may remove files.
void RecordarCarpetaElegida(const QString& carpeta);
QStringList CarpetasCombinacionPermitidas();

// The stored Word merges of one master form (parameter FORCWOR), as the merge forms
// read them; the caller gives it its server.
SClientDataSet* CombinacionesWord(QObject* owner);

// The folder of a path with a trailing separator, and its file name.
QString CarpetaDe(const QString& path);
QString NombreArchivoDe(const QString& path);

} // namespace tarvik
