#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tarvik::test {

// A real SMTP server (aiosmtpd) on loopback, run for one test, with a certificate for
// localhost made for this run. Messages it receives are read back with Python's own
// mail parser.
class SmtpPeer {
public:
    // StallAfterEhlo: greets, answers EHLO, then says nothing more and receives nothing.
    enum class Mode { Plain, Implicit, StartTls, StallAfterEhlo };

    // No user: the server asks for no authentication.
    SmtpPeer(Mode mode, const QString& user = {}, const QString& password = {});
    ~SmtpPeer();

    // Empty when the server runs; else why not.
    QString failure() const { return m_failure; }
    int port() const { return m_port; }
    QString caFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

    int receivedCount() const;
    // The envelope ("from", "to") and the parsed message ("subject", "from", "to",
    // "headers", "body", "attachments" [{name, data}]) of the n-th message, from 1.
    QJsonObject envelope(int n) const;
    QJsonObject message(int n) const;

    static QString python();
    static QString scriptPath(const char* name);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
};

// A loopback port that accepts connections and never says a word.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// A loopback port nobody listens on.
int closedPort();

} // namespace tarvik::test
