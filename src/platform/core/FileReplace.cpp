#include "platform/core/FileReplace.h"

#include "platform/core/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvik {

namespace {

[[noreturn]] void fail(const char* verb, const QString& shownName, int error) {
    throw EInOutError(QStringLiteral("No se pudo %1 el archivo%2: %3")
                          .arg(QLatin1String(verb),
                               shownName.isEmpty() ? QString() : u' ' + shownName,
                               QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

void replaceFileAt(int folderFd, const QByteArray& name, const QByteArray& bytes, unsigned mode,
                   const QString& shownName) {
    if (name.isEmpty() || name.contains('/') || name.contains('\0') || name == "." ||
        name == "..") {
        fail("crear", shownName, EINVAL);
    }
    QByteArray scratch;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        scratch = ".descarga-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        fd = ::openat(folderFd, scratch.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        if (fd < 0 && errno != EEXIST) {
            fail("crear", shownName, errno);
        }
    }
    if (fd < 0) {
        fail("crear", shownName, EEXIST);
    }
    FileDescriptor file(fd);
    const auto discard = [&] { ::unlinkat(folderFd, scratch.constData(), 0); };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(file.get(), bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            discard();
            fail("escribir", shownName, error);
        }
        written += n;
    }
    if (file.close() != 0) {
        const int error = errno;
        discard();
        fail("escribir", shownName, error);
    }
    if (::renameat(folderFd, scratch.constData(), folderFd, name.constData()) != 0) {
        const int error = errno;
        discard();
        fail("reemplazar", shownName, error);
    }
}

void replaceFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    FileDescriptor folder(
        ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid()) {
        fail("crear", path, errno);
    }
    replaceFileAt(folder.get(), QFile::encodeName(info.fileName()), bytes,
                  S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH, path);
}

} // namespace tarvik
