#include "AppServerDaemon.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <algorithm>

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
    return tls;
}
} // namespace

AppServerDaemon::AppServerDaemon(ServeSettings settings, SessionFactory factory, QObject* parent)
    : QTcpServer(parent), m_settings(std::move(settings)) {
    m_config.factory = std::move(factory);
    m_config.idleTimeoutMs = m_settings.idleTimeoutSeconds * 1000;
    m_config.requestTimeoutMs = m_settings.requestTimeoutSeconds * 1000;
}

AppServerDaemon::~AppServerDaemon() {
    stop();
}

void AppServerDaemon::start() {
    m_settings.validate();
    if (m_settings.isTls()) {
        m_config.tls = loadTls(m_settings);
    }
    m_stopping = false;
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
        workers.swap(m_workers);
    }
    for (const auto& worker : workers) {
        worker->thread.join();
    }
}

int AppServerDaemon::sessionCount() const {
    std::lock_guard lock(m_mutex);
    return int(
        std::count_if(m_workers.begin(), m_workers.end(), [](const auto& w) { return !w->done; }));
}

void AppServerDaemon::reapFinished() {
    std::vector<std::unique_ptr<Worker>> finished;
    {
        std::lock_guard lock(m_mutex);
        const auto split = std::stable_partition(m_workers.begin(), m_workers.end(),
                                                 [](const auto& w) { return !w->done; });
        std::move(split, m_workers.end(), std::back_inserter(finished));
        m_workers.erase(split, m_workers.end());
    }
    for (const auto& worker : finished) {
        worker->thread.join();
    }
}

void AppServerDaemon::incomingConnection(qintptr socketDescriptor) {
    reapFinished();
    QString refusal;
    if (sessionCount() >= m_settings.maxSessions) {
        refusal = QStringLiteral("El servidor de aplicaciones atiende ya el máximo de %1 "
                                 "sesiones; inténtelo más tarde")
                      .arg(m_settings.maxSessions);
    }
    auto worker = std::make_unique<Worker>();
    Worker* raw = worker.get();
    raw->thread = std::thread([this, raw, socketDescriptor, refusal] {
        ServerSession session(socketDescriptor, m_config, m_stopping, refusal);
        session.run();
        raw->done = true;
    });
    std::lock_guard lock(m_mutex);
    m_workers.push_back(std::move(worker));
}

} // namespace tarvik::appserver::net
