#pragma once

#include <QString>
#include <exception>

namespace tarvik {

// Every failure of the system carries the message text the user sees. The
// subclasses are the kinds the host's error library tells apart.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    void setMessage(QString message) {
        m_message = std::move(message);
        m_utf8 = m_message.toUtf8();
    }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A silent abort: a handler refused without a message; the exception handler swallows it.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};

// A file could not be created, opened, read, written or renamed.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Inside a catch block: throws the exception being handled again, of the same class
// (a server error keeps the engine's text and statement), with `before` and `after`
// around its message. A silent abort stays silent; what is not one of ours becomes an
// Exception, running out of memory an EOutOfMemory.
[[noreturn]] void rethrowWithContext(const QString& before, const QString& after = {});

} // namespace tarvik
