#include "ReplacingFile.h"

#include "platform/core/Exception.h"
#include "platform/core/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

// The umask of the process, read without changing it (changing it would race with
// any other thread creating files).
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return mode_t(mask);
                }
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

// Writes through the file descriptor with no buffer of its own, so the reason of a
// failed write is the one the system gave.
class ReplacingFile::Sink : public QIODevice {
public:
    Sink(const QString& temporary, const QString& target) : m_target(target) {
        m_fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0) {
            throw Exception(WriteFailure(m_target, errno));
        }
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~Sink() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    void check() const {
        if (m_error != 0) {
            throw Exception(WriteFailure(m_target, m_error));
        }
    }
    // Closes the descriptor, so that a failure of the final write-out is seen.
    void finish() {
        check();
        QIODevice::close();
        if (m_fd >= 0 && ::close(std::exchange(m_fd, -1)) != 0) {
            throw Exception(WriteFailure(m_target, errno));
        }
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (m_error != 0) {
            return -1;
        }
        qint64 written = 0;
        while (written < size) {
            const ssize_t n = ::write(m_fd, data + written, std::size_t(size - written));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // Writers of Qt see a failed write; the reason is kept for check.
                m_error = n < 0 ? errno : EIO;
                return -1;
            }
            written += n;
        }
        return written;
    }

private:
    QString m_target;
    int m_fd = -1;
    int m_error = 0;
};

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

QString ReplacingFile::NotModified(const QString& fileName) {
    return QStringLiteral("El archivo %1 no fue modificado.")
        .arg(QDir::toNativeSeparators(fileName));
}

QString ReplacingFile::WriteFailure(const QString& fileName, int error) {
    return QStringLiteral("No se pudo escribir el archivo %1: %2.")
        .arg(QDir::toNativeSeparators(fileName), SystemErrorText(error));
}

QIODevice& ReplacingFile::Stream() {
    if (!m_sink) {
        m_sink = std::make_unique<Sink>(m_temporary, m_target);
    }
    return *m_sink;
}

void ReplacingFile::CheckStream() const {
    if (m_sink) {
        m_sink->check();
    }
}

void ReplacingFile::Discard() {
    m_sink.reset();
    if (!m_done) {
        QFile::remove(m_temporary);
        m_done = true;
    }
}

void ReplacingFile::Commit(bool replaceExisting) {
    if (m_done) {
        throw Exception(QStringLiteral("El archivo %1 ya no está disponible.").arg(m_target));
    }
    if (m_sink) {
        try {
            m_sink->finish();
        } catch (...) {
            Discard();
            throw;
        }
    }
    const QByteArray from = QFile::encodeName(m_temporary);
    const QByteArray to = QFile::encodeName(m_target);
    struct stat existing {};
    const mode_t mode =
        ::stat(to.constData(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~currentUmask();
    int result = ::chmod(from.constData(), mode);
    if (result == 0) {
        if (replaceExisting) {
            result = std::rename(from.constData(), to.constData());
        } else {
            // A hard link fails when the target exists, so nothing already there is lost.
            result = ::link(from.constData(), to.constData());
            if (result == 0) {
                ::unlink(from.constData());
            }
        }
    }
    if (result != 0) {
        const int error = errno;
        Discard();
        throw Exception(QStringLiteral("No se pudo guardar el archivo %1: %2.")
                            .arg(QDir::toNativeSeparators(m_target), SystemErrorText(error)));
    }
    m_done = true;
}

} // namespace tarvik
