#include "AppServerDaemon.h"

#include "FrameCodec.h"
#include "Protocol.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslKey>
#include <algorithm>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarvik::appserver::net {

namespace {
QByteArray readPem(const QString& fileName, const char* what) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("No se puede leer %1 %2: %3")
                            .arg(QLatin1String(what), fileName, file.errorString()));
    }
    return file.readAll();
}

QSslConfiguration loadTls(const ServeSettings& s) {
    const QList<QSslCertificate> chain =
        QSslCertificate::fromData(readPem(s.certificateFile, "el certificado"), QSsl::Pem);
    if (chain.isEmpty()) {
        throw Exception(
            QStringLiteral("%1 no contiene ningún certificado PEM").arg(s.certificateFile));
    }
    const QByteArray keyPem = readPem(s.privateKeyFile, "la clave privada");
    QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) {
        key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    }
    if (key.isNull()) {
        throw Exception(QStringLiteral("%1 no contiene una clave privada PEM sin cifrar")
                            .arg(s.privateKeyFile));
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // TLS 1.2 only with an ephemeral elliptic-curve key exchange (forward secrecy) and
    // an authenticated cipher; the TLS 1.3 suites are all of that kind.
    QList<QSslCipher> ciphers;
    for (const QSslCipher& c : QSslConfiguration::supportedCiphers()) {
        const QString name = c.name();
        const bool tls13 = c.protocol() == QSsl::TlsV1_3 || name.startsWith(u"TLS_");
        const bool aead = name.contains(u"GCM") || name.contains(u"CHACHA20");
        if (tls13 || (name.startsWith(u"ECDHE-") && aead)) {
            ciphers.append(c);
        }
    }
    tls.setCiphers(ciphers);
    return tls;
}

// Every password check maps and fills its 64 MiB holding the process's memory-map lock,
// and a session thread whose new malloc arena grows page by page waits for that lock at
// each step. Arenas that start with room for a session's work seldom need it again.
void reserveSessionHeaps() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TOP_PAD, 8 << 20); });
#endif
}

// The address of a connection not yet wrapped in a socket object; IPv4 clients of a
// dual-stack listener count under their IPv4 address.
QString peerAddress(qintptr descriptor) {
    sockaddr_storage storage = {};
    socklen_t length = sizeof storage;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return {};
    }
    QHostAddress address(reinterpret_cast<const sockaddr*>(&storage));
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped && address.protocol() == QAbstractSocket::IPv6Protocol) {
        address = QHostAddress(v4);
    }
    return address.toString();
}
} // namespace

AppServerDaemon::AppServerDaemon(ServeSettings settings, SessionFactory factory, QObject* parent)
    : QTcpServer(parent), m_settings(std::move(settings)) {
    m_config.factory = std::move(factory);
    m_config.idleTimeoutMs = m_settings.idleTimeoutSeconds * 1000;
    m_config.requestTimeoutMs = m_settings.requestTimeoutSeconds * 1000;
    m_config.loginTimeoutMs = m_settings.loginTimeoutSeconds * 1000;
    m_config.loginLimits.maxFrameBytes = m_settings.loginFrameBytes;
    m_config.loginLimits.maxTextBytes = m_settings.loginFrameBytes;
    m_config.loginLimits.maxArrayItems = m_settings.loginFrameBytes;
    // A login's few values take little memory; nothing a peer sends first may take more.
    m_config.loginLimits.maxDecodedBytes = 16 * qsizetype(m_settings.loginFrameBytes);
    m_config.throttle = std::make_shared<LoginThrottle>(m_settings.login);
    ConnectionAdmission::Limits limits;
    limits.maxSessions = m_settings.maxSessions;
    limits.maxPending = m_settings.maxPendingLogins;
    limits.maxPendingPerAddress = m_settings.maxPendingPerAddress;
    limits.maxSessionsPerUser = m_settings.maxSessionsPerUser;
    m_admission = std::make_shared<ConnectionAdmission>(limits);
    m_maxIdle = std::size_t(std::max(0, m_settings.maxSessions + m_settings.maxPendingLogins));
    m_config.admission = m_admission;
    m_config.statementTimeoutMs = m_settings.statementTimeoutSeconds * 1000;
    m_config.watchdog = std::make_shared<CallWatchdog>(m_stopping);
}

AppServerDaemon::~AppServerDaemon() {
    stop();
    // The watchdog reads m_stopping; it goes while that is still there.
    m_config.watchdog.reset();
}

void AppServerDaemon::start() {
    m_settings.validate();
    reserveSessionHeaps();
    if (m_settings.isTls()) {
        m_config.tls = loadTls(m_settings);
    }
    m_stopping = false;
    // A burst of connections waits in the kernel's queue until it is accepted; past the
    // queue the kernel drops the connection, and the client tries again only a second
    // later. As many as may be admitted at once, and at least Qt's own default.
    setListenBacklogSize(std::max(listenBacklogSize(), int(m_maxIdle)));
    if (!listen(m_settings.listenAddress, m_settings.port)) {
        throw Exception(QStringLiteral("No se puede escuchar en %1, puerto %2: %3")
                            .arg(m_settings.listenAddress.toString())
                            .arg(m_settings.port)
                            .arg(errorString()));
    }
}

void AppServerDaemon::stop() {
    close();
    m_stopping = true;
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& worker : m_workers) {
            worker->quit = true;
            worker->wake.notify_one();
        }
        workers.swap(m_workers);
        m_idle.clear();
    }
    for (const auto& worker : workers) {
        worker->thread.join();
    }
}

int AppServerDaemon::sessionCount() const {
    std::lock_guard lock(m_mutex);
    return m_busy;
}

void AppServerDaemon::serveOn(Worker& worker) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        worker.wake.wait(lock, [&] { return worker.job || worker.quit; });
        if (!worker.job) {
            break;
        }
        // A connection handed over just before a stop still gets its session, which
        // sees the stop and ends; its slot is released either way.
        const Job job = std::move(*worker.job);
        worker.job.reset();
        lock.unlock();
        {
            ServerSession session(job.descriptor, m_config, m_stopping, job.slot);
            session.run();
        }
        m_admission->release(*job.slot);
        lock.lock();
        --m_busy;
        if (worker.quit || m_stopping || m_idle.size() >= m_maxIdle) {
            break;
        }
        m_idle.push_back(&worker);
    }
    worker.exited = true;
}

void AppServerDaemon::reapExited() {
    std::vector<std::unique_ptr<Worker>> exited;
    {
        std::lock_guard lock(m_mutex);
        const auto split = std::stable_partition(m_workers.begin(), m_workers.end(),
                                                 [](const auto& w) { return !w->exited; });
        std::move(split, m_workers.end(), std::back_inserter(exited));
        m_workers.erase(split, m_workers.end());
    }
    for (const auto& worker : exited) {
        worker->thread.join();
    }
}

void AppServerDaemon::incomingConnection(qintptr socketDescriptor) {
    reapExited();
    std::shared_ptr<ConnectionSlot> slot;
    if (!m_stopping) {
        slot = m_admission->admit(peerAddress(socketDescriptor));
    }
    if (!slot) {
        ++m_refused;
        // The refusal is one frame made once, sent without waiting: it costs no thread
        // and no buffer, and a client that reads it says why.
        static const QByteArray refusal = encodeFrame(encodeProtocolFault(
            QStringLiteral("El servidor de aplicaciones tiene demasiadas conexiones sin "
                           "iniciar sesión; inténtelo más tarde")));
        [[maybe_unused]] const auto sent =
            ::send(int(socketDescriptor), refusal.constData(), std::size_t(refusal.size()),
                   MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(int(socketDescriptor), SHUT_WR);
        ::close(int(socketDescriptor));
        return;
    }
    Job job{socketDescriptor, std::move(slot)};
    {
        std::lock_guard lock(m_mutex);
        ++m_busy;
        if (!m_idle.empty()) {
            Worker* idle = m_idle.back();
            m_idle.pop_back();
            idle->job = std::move(job);
            idle->wake.notify_one();
            return;
        }
    }
    auto worker = std::make_unique<Worker>();
    Worker* raw = worker.get();
    raw->job = std::move(job);
    // Created outside the lock: a thread's stack may wait for the memory-map lock, and
    // finishing sessions must not wait behind it.
    raw->thread = std::thread([this, raw] { serveOn(*raw); });
    std::lock_guard lock(m_mutex);
    m_workers.push_back(std::move(worker));
}

} // namespace tarvik::appserver::net
