/*
 * Proposes names and a folder for a Word merge, writes its tab-separated data file and decides
 * which paths lie in permitted folders. A data file is built by passing each record's values to
 * LineaArchivoPlano and the resulting lines to EscribirArchivoPlano. The path checks compare
 * canonical paths, so links and ".." in a folder are resolved first. The permitted folders are the
 * proposed one plus those remembered in a list shared by the whole process.
 */
#include "output/ArchivoCombinacion.h"

#include "data/SClientDataSet.h"
#include "platform/core/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tarvik {

// The query stays unopened here: the caller still has to set the server and the FORCWOR parameter.
SClientDataSet* CombinacionesWord(QObject* owner) {
    auto* combinaciones = new SClientDataSet(owner);
    combinaciones->setObjectName(QStringLiteral("CdsCWord"));
    combinaciones->setProviderName(QStringLiteral("DtsPCWord"));
    combinaciones->SetCommandText(
        QStringLiteral("SELECT * FROM GN_CWORD WHERE FOR_CWOR = :FORCWOR"));
    return combinaciones;
}

NombresCombinacion NombresPorDefecto(int numero, const QString& forma) {
    // Pads to at least two digits: 3 gives "CW_Data03_" plus the form, while 123 stays "123". The
    // display name keeps the plain number.
    const QString nn = QStringLiteral("%1").arg(numero, 2, 10, QLatin1Char('0'));
    return {QStringLiteral("Combinación Word %1").arg(numero),
            QStringLiteral("CW_Data") + nn + u'_' + forma + QStringLiteral(".txt"),
            QStringLiteral("CW_Plan") + nn + u'_' + forma + QStringLiteral(".docx")};
}

QString CarpetaCombinacionWord() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) {
        return {};
    }
    const QString folder = QDir(desktop).filePath(QStringLiteral("Tarvik Combinacion Word"));
    if (!QDir().mkpath(folder)) {
        return {};
    }
    // cleanPath drops a trailing slash, so exactly one is added.
    return QDir::cleanPath(folder) + u'/';
}

QString ValorArchivoPlano(const QString& value) {
    QString text = value;
    // Characters are replaced one for one, so CR LF becomes two blanks and the length stays the
    // same.
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029)) {
            c = u' ';
        }
    }
    return text;
}

QString LineaArchivoPlano(const QStringList& values) {
    QString line;
    for (const QString& value : values) {
        line += ValorArchivoPlano(value);
        line += u'\t';
    }
    return line;
}

void EscribirArchivoPlano(const QString& path, const QStringList& lines) {
    // QSaveFile writes to a temporary file and remembers write errors, so checking commit covers
    // the writes below; leaving without a commit keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Exception(file.errorString());
    }
    file.write("\xEF\xBB\xBF");
    for (const QString& line : lines) {
        file.write(line.toUtf8());
        file.write("\r\n");
    }
    if (!file.commit()) {
        throw Exception(file.errorString());
    }
}

namespace {

// Whether a folder, as its canonical path, is one of the folders or lies below one.
bool carpetaDentroDe(const QString& canonical, const QStringList& carpetas) {
    if (canonical.isEmpty()) {
        return false;
    }
    for (const QString& carpeta : carpetas) {
        if (carpeta.trimmed().isEmpty()) {
            continue;
        }
        const QString folder = QFileInfo(carpeta).canonicalFilePath();
        // The added slash stops a mere common prefix from matching: "/docs2" is not inside
        // "/docs".
        if (!folder.isEmpty() && (canonical == folder || canonical.startsWith(folder + u'/'))) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ArchivoDentroDeCarpetas(const QString& path, const QStringList& carpetas) {
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink() || !info.isFile()) {
        return false;
    }
    // The folder is taken from the canonical file path, so a file reached through a linked folder
    // is judged by where it really lies.
    return carpetaDentroDe(QFileInfo(info.canonicalFilePath()).path(), carpetas);
}

bool RutaEscribibleEnCarpetas(const QString& path, const QStringList& carpetas) {
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || info.isSymLink() || (info.exists() && !info.isFile())) {
        return false;
    }
    // The file may not exist yet, so its folder is resolved instead. That folder must exist, since
    // a missing one has an empty canonical path and is refused.
    return carpetaDentroDe(QFileInfo(info.absolutePath()).canonicalFilePath(), carpetas);
}

bool MismoArchivo(const QString& a, const QString& b) {
    const auto normal = [](const QString& path) {
        // A missing file has no canonical path and falls back to its cleaned absolute one:
        // "/a/./b.txt" equals "/a/b.txt" even if neither exists.
        const QFileInfo info(path.trimmed());
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return !a.trimmed().isEmpty() && !b.trimmed().isEmpty() && normal(a) == normal(b);
}

namespace {
QStringList& carpetasElegidas() {
    static QStringList folders;
    return folders;
}
} // namespace

void RecordarCarpetaElegida(const QString& carpeta) {
    if (!carpeta.trimmed().isEmpty() && !carpetasElegidas().contains(carpeta)) {
        carpetasElegidas().append(carpeta);
    }
}

QStringList CarpetasCombinacionPermitidas() {
    QStringList folders = carpetasElegidas();
    // This call also creates the proposed folder when it is missing.
    const QString proposed = CarpetaCombinacionWord();
    if (!proposed.isEmpty()) {
        folders.prepend(proposed);
    }
    return folders;
}

QString CarpetaDe(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/a/b.txt" gives "/a/", and a bare name gives an empty folder.
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString NombreArchivoDe(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace tarvik
