#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace tarvik::test {

// Writes bytes to the file at path, with the owner's execute bit when asked; a file
// that cannot be written is a fatal failure (check it with ASSERT_NO_FATAL_FAILURE).
inline void writeFile(const QString& path, const QByteArray& bytes = "x", bool executable = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable) {
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
}

} // namespace tarvik::test
