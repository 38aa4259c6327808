// libQVeParams.so: the launch hand-off text, kept in a file of the current user.
#include "HostLibraryCalls.h"
#include "platform/core/ProductFolder.h"
#include "platform/core/SystemInfo.h"

#include "platform/core/VersionResource.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

TARVIK_VERSION_RESOURCE("Translation=0c0a04e4\0"
                        "CompanyName=Norvexa\0"
                        "FileDescription=Parámetros de la sesión\0"
                        "FileVersion=1.0.0.0\0"
                        "InternalName=QVeParams\0"
                        "LegalCopyright=Norvexa\0"
                        "OriginalFileName=libQVeParams.so\0"
                        "ProductName=TarviK\0"
                        "ProductVersion=1.0.0.0\0")

using namespace tarvik;

namespace {

// Makes the user name fit for a single file name: "DOM\ana" gives QVeParams/DOM_ana.txt, so a
// separator in the name cannot lead into another folder.
QString handOffFile() {
    QString user = SystemInfo::userName();
    user.replace(u'/', u'_').replace(u'\\', u'_');
    return ProductFolder::subPath(QStringLiteral("QVeParams/%1.txt").arg(user));
}

// Static so that the text outlives GetParams, which hands out a pointer into it; the next
// GetParams replaces it.
QString& lastRead() {
    static QString text;
    return text;
}

} // namespace

// Reads the file afresh on each call. A file that is missing or cannot be opened gives an empty
// text, not an error.
extern "C" TARVIK_HOST_API const char16_t* GetParams(void) {
    hostlibs::guarded("GetParams", [] {
        QFile file(handOffFile());
        lastRead() = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return TARVIK_HOST_OK;
    });
    return reinterpret_cast<const char16_t*>(lastRead().utf16());
}

extern "C" TARVIK_HOST_API void SetParams(const char16_t* text) {
    hostlibs::guarded("SetParams", [text] {
        const QString value = hostlibs::text(text);
        const QString path = handOffFile();
        // A null or empty text clears the hand-off. The result of remove() is ignored, so clearing
        // twice does no harm.
        if (value.isEmpty()) {
            QFile::remove(path);
            return TARVIK_HOST_OK;
        }
        // The hand-off admits its bearer to a session: only the user may read it.
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            throw std::runtime_error("no se pudo crear la carpeta " + folder.toStdString());
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // QSaveFile writes to a temporary file and renames it on commit(), so a reader finds the
        // old text or the new one whole, and a failed write leaves the old one.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        // Set before the text is written, so the content does not first sit in a file with wider
        // permissions.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(value.toUtf8());
        // A failed write() is caught here too, since QSaveFile remembers it and commit() then
        // returns false.
        if (!file.commit()) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        return TARVIK_HOST_OK;
    });
}
