/*
 * Turns one log row into an opened document: the key goes to the document service, the returned
 * bytes go into a private temporary folder, and the desktop opens the file. DocumentFetch::fetch
 * runs these steps in order and reports the first one that stops it as an outcome with a message.
 * SessionDocumentFolder owns the folder and must outlive the DocumentFetch that refers to it.
 * Documents stay on disk until that folder object is destroyed.
 */
#include "DocumentFetch.h"

#include "loginterface/docservices/MTOMClientLibrary.h"
#include "platform/core/FileReplace.h"
#include "platform/core/Shell.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvik {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The error number is passed in by the caller because errno may change with any later library
// call.
[[noreturn]] void fail(const QString& what, int error) {
    throw EInOutError(what + QStringLiteral(": ") + systemError(error));
}

bool isNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

} // namespace

QString documentFileName(const QString& storedName) {
    // The later of the two separators wins, so "C:\docs\carta.pdf" is cut at 7 and gives
    // "carta.pdf". With no separator both searches return -1 and the whole name is kept.
    const qsizetype cut = std::max(storedName.lastIndexOf(u'\\'), storedName.lastIndexOf(u'/'));
    const QString name = storedName.mid(cut + 1);
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0))) {
        return {};
    }
    return name;
}

SessionDocumentFolder::SessionDocumentFolder()
    : m_dir(QDir::tempPath() + QStringLiteral("/tarvik-documentos-XXXXXX")) {
    if (!m_dir.isValid()) {
        throw EInOutError(
            QStringLiteral("No fue posible crear la carpeta temporal de documentos: ") +
            m_dir.errorString());
    }
    // The folder is new and ours; anything beyond the owner is taken away at once.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), S_IRWXU);
}

QString SessionDocumentFolder::write(const QString& fileName, const QByteArray& bytes) const {
    const QByteArray name = QFile::encodeName(fileName);
    // A name with a folder part, such as "sub/a.pdf", differs from its own last component and is
    // refused here, before it can lead out of the folder.
    if (documentFileName(fileName) != fileName || name.contains('\0')) {
        throw EInOutError(QStringLiteral("Nombre de archivo no válido: \"%1\"").arg(fileName));
    }
    const QString target = m_dir.filePath(fileName);
    // The folder is opened once and then used through its descriptor, so the checks below and the
    // write concern the same directory even if the path is changed meanwhile. O_NOFOLLOW refuses a
    // link in its place.
    FileDescriptor folder(::open(QFile::encodeName(m_dir.path()).constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isValid()) {
        fail(QStringLiteral("No se pudo abrir la carpeta temporal"), errno);
    }
    struct stat info {};
    // The folder must belong to the current user and grant nothing to group or others; a mode of
    // 0750 is enough to stop the write.
    if (::fstat(folder.get(), &info) != 0 || info.st_uid != ::getuid() ||
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw EInOutError(QStringLiteral("La carpeta temporal de documentos no es privada"));
    }

    replaceFileAt(folder.get(), name, bytes, S_IRUSR | S_IWUSR);
    return target;
}

// Missing means invalid or null. A radicado of 0 is a value and keeps the key complete.
bool DocumentRow::hasKey() const {
    return !isNull(radicado) && !isNull(expediente) && !isNull(identificador);
}

DocumentFetch::DocumentFetch(SessionDocumentFolder& folder, HTTPRIOServiceSettings settings)
    : m_folder(folder), m_settings(std::move(settings)) {}

QString DocumentFetch::offlineMessage(const QString& url) {
    // Trimming serves the test alone; the other message shows the address as it was given.
    if (url.trimmed().isEmpty()) {
        return QStringLiteral("La empresa no tiene configurado el servicio de documentos; no se "
                              "puede visualizar el documento.");
    }
    return QStringLiteral("El servicio de documentos no está disponible en %1; no se puede "
                          "visualizar el documento.")
        .arg(url);
}

DocumentFetch::Result DocumentFetch::fetch(const QString& url, const DocumentRow& row) const {
    if (!row.hasKey()) {
        return {Outcome::NoKey, {}, {}};
    }
    // The name is settled before the service is called, so an unusable one costs no request.
    const QString name = documentFileName(row.storedName);
    if (name.isEmpty()) {
        return {Outcome::BadName,
                QStringLiteral("El nombre de archivo \"%1\" del registro no es válido; no se "
                               "guardó ningún documento.")
                    .arg(row.storedName),
                {}};
    }

    THTTPrioZelnaClientObject zelna;
    zelna.Settings = m_settings;
    zelna.URL = url;
    // A double holds integers exactly up to 2^53, about nine thousand million million, so a
    // twelve-digit radicado loses nothing.
    zelna.SKEY.Radicado = row.radicado.toDouble();
    zelna.SKEY.Expediente = row.expediente.toString();
    zelna.SKEY.Identificador = row.identificador.toString();
    const TByteDynArray bytes = zelna.GetFileUploadByKey();
    // A reply without a result code is not taken as a failure here; the check for empty bytes
    // below still applies to it.
    if (zelna.SALIDA.CODIGO_SALIDA.isSpecified() && zelna.SALIDA.CODIGO_SALIDA.value() != 0) {
        return {Outcome::Failed,
                QStringLiteral("El servicio de documentos no entregó el documento \"%1\": %2")
                    .arg(name, zelna.SALIDA.DESCRIPCION_SALIDA.value()),
                {}};
    }
    if (bytes.isEmpty()) {
        return {Outcome::Empty,
                QStringLiteral("El servicio de documentos devolvió vacío el documento \"%1\"; no "
                               "se abrió ningún archivo.")
                    .arg(name),
                {}};
    }

    QString path;
    // Just the write is turned into an outcome. An exception from the service call above passes
    // through to the caller.
    try {
        path = m_folder.write(name, bytes);
    } catch (const EInOutError& e) {
        return {
            Outcome::NotWritten,
            QStringLiteral("No fue posible guardar el documento \"%1\": %2").arg(name, e.message()),
            {}};
    }
    const ShellResult opened = shellService().openDocument(path);
    if (!opened.ok) {
        // The file is already written at this point, so the path is returned together with the
        // message.
        return {Outcome::NotOpened,
                QStringLiteral("No fue posible abrir el documento \"%1\": %2")
                    .arg(name, opened.message),
                path};
    }
    return {Outcome::Opened, {}, path};
}

} // namespace tarvik
