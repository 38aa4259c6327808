#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tarvik::test {

// A desktop of this session in a temporary home, as the desktop's user directories name
// it: "Escritorio" under the home, with XDG_CONFIG_HOME pointing at the home's "config"
// until restored.
class ScopedDesktop {
public:
    ScopedDesktop() = default;
    ~ScopedDesktop() { restore(); }
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

    // False, and XDG_CONFIG_HOME left alone, when the user directories cannot be written.
    bool install() {
        if (!QDir().mkpath(filePath(QStringLiteral("config")))) {
            return false;
        }
        QFile dirs(filePath(QStringLiteral("config/user-dirs.dirs")));
        if (!dirs.open(QIODevice::WriteOnly)) {
            return false;
        }
        dirs.write("XDG_DESKTOP_DIR=\"" + filePath(QStringLiteral("Escritorio")).toUtf8() + "\"\n");
        dirs.close();
        m_previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", filePath(QStringLiteral("config")).toUtf8());
        m_installed = true;
        return true;
    }
    // XDG_CONFIG_HOME as it was before install().
    void restore() {
        if (!m_installed) {
            return;
        }
        m_installed = false;
        if (m_previous.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", m_previous);
        }
    }
    // A path under the home.
    QString filePath(const QString& name) const { return m_home.filePath(name); }

private:
    QTemporaryDir m_home;
    QByteArray m_previous;
    bool m_installed = false;
};

} // namespace tarvik::test
