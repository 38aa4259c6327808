/*
 * Supplies network endpoints for mail tests: an SMTP server in a Python child process, a socket
 * that accepts connections without replying, and a port number with no listener. Building the
 * server object blocks until the child prints its port or a failure text is set, so a test looks
 * at failure() before it uses port(). Object and child share one temporary directory: certificate
 * and key go in, numbered .json and .eml files are read back out.
 */
#include "SmtpPeer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvik::test {

QString SmtpPeer::python() {
    return QStringLiteral(TARVIK_TEST_PYTHON);
}

QString SmtpPeer::scriptPath(const char* name) {
    return QDir(QStringLiteral(TARVIK_NOTES_TEST_DIR)).filePath(QString::fromLatin1(name));
}

SmtpPeer::SmtpPeer(Mode mode, const QString& user, const QString& password) {
    const bool tls = mode == Mode::Implicit || mode == Mode::StartTls;
    if (tls) {
        QProcess openssl;
        // The certificate is self-signed, so one file serves both as the server's certificate and
        // as the CA file a client has to trust. The alternative names let a client connect as
        // localhost or as 127.0.0.1.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), caFile(), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        // A missing openssl program also ends up here; the prefix keeps the failure text non-empty
        // even when stderr is.
        if (!openssl.waitForFinished(120000) || openssl.exitCode() != 0) {
            m_failure =
                QStringLiteral("openssl: ") + QString::fromUtf8(openssl.readAllStandardError());
            return;
        }
    }
    QStringList args{scriptPath("smtp_peer.py"), QStringLiteral("--out"), m_dir.path(),
                     QStringLiteral("--mode")};
    args << (mode == Mode::Plain      ? QStringLiteral("plain")
             : mode == Mode::Implicit ? QStringLiteral("implicit")
             : mode == Mode::StartTls ? QStringLiteral("starttls")
                                      : QStringLiteral("stall"));
    if (tls) {
        args << QStringLiteral("--cert") << caFile() << QStringLiteral("--key")
             << m_dir.filePath(QStringLiteral("key.pem"));
    }
    if (!user.isEmpty()) {
        args << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    }
    // Stderr goes straight to the test's own output, which leaves stdout free for the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python(), args);
    if (!m_process.waitForStarted(10000)) {
        m_failure = QStringLiteral("the SMTP server did not start: ") + m_process.errorString();
        return;
    }
    // The 20 seconds apply to each wait, not to the whole loop. An incomplete line stays buffered
    // until its newline arrives; "PORT 2525" then gives 2525.
    while (m_process.waitForReadyRead(20000)) {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                m_port = line.mid(5).toInt();
                return;
            }
        }
    }
    m_failure = QStringLiteral("the SMTP server gave no port");
}

SmtpPeer::~SmtpPeer() {
    if (m_process.state() != QProcess::NotRunning) {
        // End of input comes first and killing second, and the directory is removed after both.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

int SmtpPeer::receivedCount() const {
    return int(QDir(m_dir.path()).entryList({QStringLiteral("*.json")}, QDir::Files).size());
}

QJsonObject SmtpPeer::envelope(int n) const {
    // Numbers are padded to three digits: n = 1 reads 001.json.
    QFile file(m_dir.filePath(QStringLiteral("%1.json").arg(n, 3, 10, QLatin1Char('0'))));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject SmtpPeer::message(int n) const {
    QProcess reader;
    reader.start(python(),
                 {scriptPath("read_mail.py"),
                  m_dir.filePath(QStringLiteral("%1.eml").arg(n, 3, 10, QLatin1Char('0')))});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        return {{QStringLiteral("error"), QString::fromUtf8(reader.readAllStandardError())}};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

SilentPort::SilentPort() {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so the system picks a free one and getsockname tells which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(m_socket, 4) == 0 &&
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
}

SilentPort::~SilentPort() {
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

int closedPort() {
    // Bound and released again: nothing listens there right after.
    SilentPort probe;
    // The port is copied before the destructor of probe closes the socket.
    return probe.port();
}

} // namespace tarvik::test
