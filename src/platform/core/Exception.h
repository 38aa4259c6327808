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

} // namespace tarvik
