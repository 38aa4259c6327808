#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace tarvik::test {

// A fresh product folder and registry file for the test's lifetime: TARVIK_HOME and
// TARVIK_REGISTRY point into a temporary folder and are put back afterwards.
class TempProductFolder {
public:
    TempProductFolder();
    ~TempProductFolder();
    TempProductFolder(const TempProductFolder&) = delete;
    TempProductFolder& operator=(const TempProductFolder&) = delete;

    QString path() const { return m_home; }
    QString registryFile() const { return m_registry; }
    // A path inside the product folder; its parent folders are created.
    QString file(const QString& relative) const;
    // Writes bytes to a file inside the product folder and returns its path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
    QString m_home;
    QString m_registry;
    std::optional<QByteArray> m_previousHome;
    std::optional<QByteArray> m_previousRegistry;
};

} // namespace tarvik::test
