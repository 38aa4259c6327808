#include "ReplacingFile.h"

#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tarvik {

ReplacingFile::ReplacingFile(QString target) : m_target(std::move(target)) {
    const QFileInfo info(m_target);
    QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                           QStringLiteral(".XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        throw Exception(
            QStringLiteral("No se puede escribir en la carpeta %1: %2")
                .arg(QDir::toNativeSeparators(info.absolutePath()), reserve.errorString()));
    }
    m_temporary = reserve.fileName();
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

void ReplacingFile::Discard() {
    if (!m_done) {
        QFile::remove(m_temporary);
        m_done = true;
    }
}

void ReplacingFile::Commit(bool replaceExisting) {
    if (m_done) {
        throw Exception(QStringLiteral("El archivo %1 ya no está disponible.").arg(m_target));
    }
    const QByteArray from = QFile::encodeName(m_temporary);
    const QByteArray to = QFile::encodeName(m_target);
    int result = 0;
    if (replaceExisting) {
        result = std::rename(from.constData(), to.constData());
    } else {
        // A hard link fails when the target exists, so nothing already there is lost.
        result = ::link(from.constData(), to.constData());
        if (result == 0) {
            ::unlink(from.constData());
        }
    }
    if (result != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        Discard();
        throw Exception(QStringLiteral("No se pudo guardar el archivo %1: %2")
                            .arg(QDir::toNativeSeparators(m_target), reason));
    }
    m_done = true;
}

} // namespace tarvik
