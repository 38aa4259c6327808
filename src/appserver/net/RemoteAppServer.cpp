/*
 * Gives the client an application server whose calls run over one TCP or TLS connection. The
 * constructor connects and exchanges hello frames, so a constructed object is ready for use. Each
 * AS_ method and invoke builds a request, and call sends it, waits for the reply and hands the
 * results to a callback. Replies are matched to requests by order alone, so one call must finish
 * before the next starts. Once lose has recorded a failure, the object refuses further calls and
 * does not reconnect.
 */
#include "RemoteAppServer.h"

#include "FrameChannel.h"
#include "Protocol.h"

#include "platform/remote/ServerActivation.h"

#include <QFile>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace tarvik::appserver::net {

namespace {
// The configured certificates are added to the default ones, not put in their place. The peer's
// certificate is verified whether or not a file is given.
QSslConfiguration clientTls(const RemoteSettings& settings) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (!settings.caCertificatesFile.isEmpty()) {
        QFile file(settings.caCertificatesFile);
        if (!file.open(QIODevice::ReadOnly)) {
            throw Exception(QStringLiteral("No se pueden leer los certificados de confianza %1: %2")
                                .arg(settings.caCertificatesFile, file.errorString()));
        }
        const QList<QSslCertificate> trusted = QSslCertificate::fromData(file.readAll());
        // fromData returns an empty list for content that is not PEM. Stopping here names the file
        // at fault, where the handshake would only report an untrusted certificate.
        if (trusted.isEmpty()) {
            throw Exception(QStringLiteral("%1 no contiene ningún certificado PEM")
                                .arg(settings.caCertificatesFile));
        }
        tls.addCaCertificates(trusted);
    }
    return tls;
}
} // namespace

RemoteAppServer::RemoteAppServer(const QString& host, const RemoteSettings& settings)
    : m_endpoint(QStringLiteral("%1, puerto %2").arg(host).arg(settings.port)),
      m_settings(settings) {
    const int connectMs = settings.connectTimeoutSeconds * 1000;
    // Both placeholders are filled by a single arg call with two arguments, so a percent sign in
    // the endpoint or in the error text is not taken for a placeholder.
    const QString unreachable =
        QStringLiteral("No se pudo conectar con el servidor de aplicaciones en %1: %2");
    if (settings.tls) {
        auto ssl = std::make_unique<QSslSocket>();
        ssl->setProxy(QNetworkProxy::NoProxy);
        // The configuration must be set before connecting, since the handshake starts as soon as
        // the TCP connection is up.
        ssl->setSslConfiguration(clientTls(settings));
        ssl->connectToHostEncrypted(host, settings.port);
        if (!ssl->waitForEncrypted(connectMs)) {
            // The handshake errors explain why a certificate was refused. The list is empty when
            // the connection itself failed or timed out, and then the socket's own error is used.
            QStringList why;
            for (const QSslError& e : ssl->sslHandshakeErrors()) {
                why.append(e.errorString());
            }
            if (why.isEmpty()) {
                why.append(ssl->errorString());
            }
            throw Exception(unreachable.arg(m_endpoint, why.join(QStringLiteral("; "))));
        }
        m_socket = std::move(ssl);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
        // The service speaks its own protocol straight to the server, never through a
        // web proxy; and the system's proxy look-up takes one process-wide turn per
        // connection, which would queue every connect behind the others.
        m_socket->setProxy(QNetworkProxy::NoProxy);
        m_socket->connectToHost(host, settings.port);
        if (!m_socket->waitForConnected(connectMs)) {
            throw Exception(unreachable.arg(m_endpoint, m_socket->errorString()));
        }
    }
    // Turns off Nagle's algorithm, so that a short request is not held back while earlier data
    // awaits acknowledgement.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_channel = std::make_unique<FrameChannel>(*m_socket, WireLimits{});

    WireWriter hello;
    hello.writeArrayHeader(2);
    hello.writeText(QString::fromLatin1(kProtocolName));
    hello.writeInt(kProtocolVersion);
    // The connection timeout applies to each wait separately, so connecting, writing and reading
    // together may take longer than the configured seconds. Whatever fails in the exchange, a
    // fault sent by the server included, is reported as a failure to connect.
    try {
        m_channel->writeFrame(hello.data(), connectMs);
        const QByteArray frame = m_channel->readFrame(connectMs, connectMs).value();
        WireReader r(frame, WireLimits{});
        r.readArrayHeader();
        const auto status = Status(r.readInt());
        if (status != Status::Ok) {
            throwFailure(status, r);
        }
        r.readInt();
        r.expectEnd();
    } catch (const Exception& e) {
        throw Exception(unreachable.arg(m_endpoint, e.message()));
    }
}

RemoteAppServer::~RemoteAppServer() {
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->disconnectFromHost();
    }
}

// A recorded failure is final, whatever state the socket is in.
bool RemoteAppServer::isConnected() const {
    return m_failure.isEmpty() && m_socket->state() == QAbstractSocket::ConnectedState;
}

// An empty m_failure marks the object as usable. Later calls repeat the message of the failure
// that ended the connection, without its technical detail.
void RemoteAppServer::checkUsable() const {
    if (!m_failure.isEmpty()) {
        throw EServerError(ServerError{m_failure, {}, {}});
    }
}

// Always throws. The connection is aborted because its position in the stream can no longer be
// relied on: a late reply or a leftover row frame would be taken as the answer to the next
// request.
void RemoteAppServer::lose(const QString& message, const QString& detail) {
    m_failure = message;
    m_socket->abort();
    throw EServerError(ServerError{message, detail, {}});
}

QByteArray RemoteAppServer::receive() {
    const int callMs = m_settings.callTimeoutSeconds * 1000;
    try {
        return m_channel->readFrame(callMs, callMs).value();
    } catch (const EConnectionLost& e) {
        lose(QStringLiteral("Se perdió la conexión con el servidor de aplicaciones en %1")
                 .arg(m_endpoint),
             e.message());
    } catch (const EProtocolError& e) {
        lose(QStringLiteral("Respuesta no válida del servidor de aplicaciones en %1")
                 .arg(m_endpoint),
             e.message());
    }
}

// resultCount is the number of elements after the status in an Ok reply. The read callback starts
// right after the status and must check the end of the payload itself, as this method does not.
void RemoteAppServer::call(const QByteArray& request, qsizetype resultCount,
                           const std::function<void(WireReader&)>& read) {
    checkUsable();
    const int callMs = m_settings.callTimeoutSeconds * 1000;
    try {
        m_channel->writeFrame(request, callMs);
    } catch (const EConnectionLost& e) {
        lose(QStringLiteral("Se perdió la conexión con el servidor de aplicaciones en %1")
                 .arg(m_endpoint),
             e.message());
    }
    const QByteArray frame = receive();
    WireReader r(frame, WireLimits{});
    try {
        const qsizetype items = r.readArrayHeader();
        const auto status = Status(r.readInt());
        if (status == Status::Ok) {
            // AS_GetRecords passes 5, so its reply must announce 6 elements.
            if (items != 1 + resultCount) {
                throw EProtocolError(QStringLiteral("respuesta con %1 elementos").arg(items));
            }
            read(r);
            return;
        }
        // A server error or failure leaves here as its own exception and the connection stays open
        // for the next call. Only EProtocolError, raised by a malformed reply or a protocol fault,
        // reaches the handler below and ends it.
        throwFailure(status, r);
    } catch (const EProtocolError& e) {
        // A fault the server closed on carries its own message for the user.
        lose(e.message(), {});
    }
}

DataPacket RemoteAppServer::AS_GetRecords(const QString& provider, const QString& commandText,
                                          const ParamList& params) {
    WireWriter w;
    w.writeArrayHeader(4);
    w.writeInt(int(Op::GetRecords));
    w.writeText(provider);
    w.writeText(commandText);
    writeParams(w, params);
    DataPacket packet;
    qsizetype rowCount = 0;
    call(w.data(), 5, [&](WireReader& r) { packet = readPacketHeader(r, rowCount); });
    packet.rows.reserve(rowCount);
    // Each frame may bring at most the rows still missing: with 2500 announced and 1000 stored,
    // the next is limited to 1500. An answer without rows has no row frames, so nothing is
    // awaited. Leaving this loop early without lose would leave row frames in the channel.
    while (packet.rows.rowCount() < rowCount) {
        const QByteArray chunk = receive();
        try {
            WireReader r(chunk, WireLimits{});
            readRowChunk(r, packet.rows, rowCount - packet.rows.rowCount());
        } catch (const EProtocolError& e) {
            lose(QStringLiteral("Respuesta no válida del servidor de aplicaciones en %1")
                     .arg(m_endpoint),
                 e.message());
        }
    }
    return packet;
}

ApplyResult RemoteAppServer::AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                             int maxErrors) {
    WireWriter w;
    w.writeArrayHeader(4);
    w.writeInt(int(Op::ApplyUpdates));
    w.writeText(provider);
    writeDelta(w, delta);
    w.writeInt(maxErrors);
    // Checked before anything is sent, so that a batch over the frame limit fails alone and the
    // connection remains usable. The frame header counts towards the limit.
    if (w.data().size() + kFrameHeaderBytes > WireLimits{}.maxFrameBytes) {
        throw EServerError(ServerError{
            QStringLiteral("Demasiados cambios para enviarlos de una vez al servidor de "
                           "aplicaciones; aplíquelos en partes"),
            {},
            {}});
    }
    ApplyResult result;
    call(w.data(), 1, [&](WireReader& r) {
        result = readApplyResult(r);
        r.expectEnd();
    });
    return result;
}

QStringList RemoteAppServer::AS_GetProviderNames() {
    WireWriter w;
    w.writeArrayHeader(1);
    w.writeInt(int(Op::GetProviderNames));
    QStringList names;
    call(w.data(), 1, [&](WireReader& r) {
        const QVariant v = r.readValue();
        r.expectEnd();
        if (v.metaType().id() != QMetaType::QStringList) {
            throw EProtocolError(QStringLiteral("se esperaba una lista de textos"));
        }
        names = v.toStringList();
    });
    return names;
}

// args goes both ways: the server returns the list after the call and it replaces the caller's.
// The replacement is the last step, after the end check, so a failed call leaves args as they
// were.
QVariant RemoteAppServer::invoke(const QString& method, QVariantList& args) {
    WireWriter w;
    w.writeArrayHeader(3);
    w.writeInt(int(Op::Invoke));
    w.writeText(method);
    writeList(w, args);
    QVariant result;
    call(w.data(), 2, [&](WireReader& r) {
        result = r.readValue();
        QVariantList written = readList(r);
        r.expectEnd();
        // The login's parameters are the caller's own and do not come back (the
        // password is among them).
        if (method.compare(u"ProgramLogin", Qt::CaseInsensitive) == 0 && !args.isEmpty() &&
            !written.isEmpty()) {
            written[0] = args[0];
        }
        args = std::move(written);
    });
    return result;
}

void installRemoteActivator(const RemoteSettings& settings) {
    // The settings are captured by value, so the activator does not depend on the caller's object.
    // It connects while creating the server, and so throws when the computer cannot be reached.
    ServerActivation::setRemoteActivator(
        [settings](const QString& computerName, const QString&, const QString&) {
            return std::make_unique<RemoteAppServer>(computerName, settings);
        });
}

} // namespace tarvik::appserver::net
