#include "ProductFolder.h"

#include "WindowsPath.h"

#include <QDir>

namespace tarvik {

QString ProductFolder::path() {
    const QString home = qEnvironmentVariable("TARVIK_HOME");
    if (!home.isEmpty()) {
        return QDir::cleanPath(home);
    }
    return QDir::homePath() + QStringLiteral("/.local/share/tarvik");
}

QString ProductFolder::subPath(const QString& relative) {
    return WindowsPath::join(path(), relative);
}

} // namespace tarvik
