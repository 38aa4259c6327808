#include "HostLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace tarvik {

namespace {

QString executableFolder() {
    // The kernel's link names the running program whatever the working folder is.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != u"." &&
           name != u"..";
}

} // namespace

QString HostLibrary::folder() {
    const QString configured = qEnvironmentVariable("TARVIK_HOST_LIBS");
    if (!configured.isEmpty()) {
        return QDir::cleanPath(QDir(configured).absolutePath());
    }
    return QDir::cleanPath(executableFolder() + QStringLiteral("/../lib"));
}

QString HostLibrary::filePath(const QString& fileName) {
    return folder() + u'/' + fileName;
}

HostLibrary::HostLibrary(const QString& fileName) : m_fileName(fileName) {
    if (!isPlainFileName(fileName)) {
        throw EHostLibrary(EHostLibrary::Kind::MissingLibrary, fileName, QString(),
                           QStringLiteral("Nombre de librería no válido: \"%1\".").arg(fileName));
    }
    m_path = filePath(fileName);
    // An absolute path keeps dlopen away from the search path.
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        throw EHostLibrary(EHostLibrary::Kind::MissingLibrary, fileName, QString(),
                           QStringLiteral("No se ha podido cargar la librería %1: %2")
                               .arg(m_path, QString::fromLocal8Bit(reason ? reason : "")));
    }
}

HostLibrary::~HostLibrary() {
    if (m_handle) {
        dlclose(m_handle);
    }
}

void* HostLibrary::entry(const char* name) const {
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address) {
        throw EHostLibrary(EHostLibrary::Kind::MissingEntry, m_fileName, QString::fromUtf8(name),
                           QStringLiteral("La librería %1 no tiene la función %2.")
                               .arg(m_fileName, QString::fromUtf8(name)));
    }
    return address;
}

} // namespace tarvik
