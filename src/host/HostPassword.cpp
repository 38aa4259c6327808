/*
 * Supplies the session password from the first source given. sessionPassword does not fall back:
 * when a password file is named but fails its checks, the exception goes to the caller and the
 * environment and terminal are not tried.
 */
#include "host/HostPassword.h"

#include "platform/core/Exception.h"
#include "platform/core/FileReplace.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tarvik {

QString readPasswordFile(const QString& path) {
    // O_NOFOLLOW makes the open fail when the path itself ends in a symbolic link.
    FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid()) {
        throw Exception(QStringLiteral("No se pudo abrir el archivo de contraseña %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat info {};
    // Checks the open descriptor, not the path, so the file examined is the one read even if the
    // path is replaced meanwhile. Modes 0600 and 0400 pass; 0640 does not.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw Exception(QStringLiteral("El archivo de contraseña %1 debe ser un archivo del "
                                       "usuario con permisos 0600")
                            .arg(path));
    }
    QByteArray content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw Exception(QStringLiteral("No se pudo leer el archivo de contraseña %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        // Bounds the memory used for a huge file. The test precedes the append, so with full reads
        // content stops at 69632 bytes (17 buffers).
        if (n == 0 || content.size() > 64 * 1024) {
            break;
        }
        content.append(buffer, n);
    }
    const qsizetype end = content.indexOf('\n');
    // "abc\r\n" gives "abc"; without a newline the whole content counts, and an empty file gives
    // an empty password.
    QByteArray line = end < 0 ? content : content.left(end);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return QString::fromUtf8(line);
}

// lstat does not follow links, so a symbolic link is refused here as it is in readPasswordFile. A
// missing file gives false.
bool isPrivateFile(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString sessionPassword(const PasswordSources& sources) {
    if (!sources.file.isEmpty()) {
        return readPasswordFile(sources.file);
    }
    // The flag tells a variable set to an empty text from one that is not set.
    if (sources.hasEnvironment) {
        return sources.environment;
    }
    if (sources.ask) {
        return sources.ask();
    }
    throw Exception(QStringLiteral(
        "Falta la contraseña: indíquela con --password-file (un archivo con permisos 0600) o "
        "con la variable TARVIK_PASSWORD; la línea de órdenes no la acepta."));
}

std::function<QString()> terminalQuestion(const QString& prompt) {
    // The empty function makes sessionPassword skip the question and throw its message instead.
    if (!::isatty(STDIN_FILENO)) {
        return {};
    }
    return [prompt] {
        std::fputs(qPrintable(prompt), stderr);
        std::fflush(stderr);
        termios saved{};
        const bool restore = ::tcgetattr(STDIN_FILENO, &saved) == 0;
        if (restore) {
            // Only ECHO is cleared, on a copy; TCSAFLUSH also discards input typed before the
            // prompt.
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        std::string line;
        std::getline(std::cin, line);
        if (restore) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        }
        // The user's Enter was not echoed, so the line is ended here.
        std::fputs("\n", stderr);
        return QString::fromStdString(line);
    };
}

} // namespace tarvik
