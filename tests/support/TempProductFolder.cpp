/*
 * Swaps two process-wide environment variables for the object's lifetime: the constructor
 * remembers their values before overwriting them, and the destructor writes them back. Objects
 * that overlap must therefore end in reverse order of creation. The product folder is created
 * here, while the registry file is only given a path.
 */
#include "TempProductFolder.h"

#include "platform/core/WindowsPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace tarvik::test {

namespace {

// An unset variable gives nullopt and a set but empty one gives an empty array, so restore can
// unset the first and keep the second.
std::optional<QByteArray> currentValue(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name);
}

void restore(const char* name, const std::optional<QByteArray>& value) {
    if (value) {
        qputenv(name, *value);
    } else {
        qunsetenv(name);
    }
}

} // namespace

TempProductFolder::TempProductFolder()
    : m_previousHome(currentValue("TARVIK_HOME")),
      m_previousRegistry(currentValue("TARVIK_REGISTRY")) {
    if (!m_dir.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_home = m_dir.path() + QStringLiteral("/tarvik");
    m_registry = m_dir.path() + QStringLiteral("/registry.json");
    QDir().mkpath(m_home);
    qputenv("TARVIK_HOME", QFile::encodeName(m_home));
    qputenv("TARVIK_REGISTRY", QFile::encodeName(m_registry));
}

TempProductFolder::~TempProductFolder() {
    restore("TARVIK_HOME", m_previousHome);
    restore("TARVIK_REGISTRY", m_previousRegistry);
}

QString TempProductFolder::file(const QString& relative) const {
    const QString path = WindowsPath::join(m_home, relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString TempProductFolder::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString path = file(relative);
    QFile out(path);
    // WriteOnly truncates an existing file, and a short write throws just as a failed open does.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a test file");
    }
    return path;
}

} // namespace tarvik::test
