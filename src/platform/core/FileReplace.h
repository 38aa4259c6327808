#pragma once

#include <QByteArray>
#include <QString>
#include <unistd.h>
#include <utility>

namespace tarvik {

// A file descriptor closed on every exit path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closes now, so that a failure of the final write-out is seen.
    int close() { return ::close(std::exchange(m_fd, -1)); }

private:
    int m_fd;
};

// Writes `bytes` as the entry `name` of the folder open as `folderFd`: under a fresh name
// first, written whole and closed with the result of the close checked, then renamed over
// `name`. So an entry of that name is replaced, never written through (a link is replaced,
// not followed), and a failed write leaves the old file as it was. The new file gets
// `mode` (less the umask). `shownName`, when given, names the file in the messages.
// Throws EInOutError.
void replaceFileAt(int folderFd, const QByteArray& name, const QByteArray& bytes, unsigned mode,
                   const QString& shownName = {});

// The same for a path, with the file readable and writable as the umask allows.
void replaceFile(const QString& path, const QByteArray& bytes);

} // namespace tarvik
