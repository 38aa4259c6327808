#pragma once

#include <QString>

namespace tarvik {

// The installation folder of the product, where the settings files, the saved
// queries and the local pages live. Environment variable TARVIK_HOME, by default
// ~/.local/share/tarvik. Read on every call, so a test can point it elsewhere.
class ProductFolder {
public:
    static QString path();
    // A path below the product folder, written with either separator
    // ("Version\textos.ini", "qdblocal/errayuda.html").
    static QString subPath(const QString& relative);

    static QString versionFolder() { return subPath(QStringLiteral("Version")); }
    static QString textosIni() { return subPath(QStringLiteral("Version/textos.ini")); }
    static QString helpIni() { return subPath(QStringLiteral("Version/help.ini")); }
    static QString consultasFolder() { return subPath(QStringLiteral("Consultas")); }
};

} // namespace tarvik
