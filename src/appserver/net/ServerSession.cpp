#include "ServerSession.h"

#include "FrameChannel.h"
#include "Protocol.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <cstdio>

namespace tarvik::appserver::net {

namespace {
void logLine(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QByteArray okReply(const std::function<void(WireWriter&)>& results, qsizetype resultCount) {
    WireWriter w;
    w.writeArrayHeader(1 + resultCount);
    w.writeInt(int(Status::Ok));
    results(w);
    return w.take();
}
} // namespace

ServerSession::ServerSession(qintptr socketDescriptor, const SessionConfig& config,
                             const std::atomic<bool>& stopping, QString refusal)
    : m_descriptor(socketDescriptor), m_config(config), m_stopping(stopping),
      m_refusal(std::move(refusal)) {}

void ServerSession::run() {
    std::unique_ptr<QTcpSocket> socket;
    if (m_config.tls) {
        auto ssl = std::make_unique<QSslSocket>();
        ssl->setSslConfiguration(*m_config.tls);
        if (!ssl->setSocketDescriptor(m_descriptor)) {
            return;
        }
        const QString peer = ssl->peerAddress().toString();
        ssl->startServerEncryption();
        if (!ssl->waitForEncrypted(m_config.requestTimeoutMs)) {
            logLine(QStringLiteral("TLS rechazado con %1: %2").arg(peer, ssl->errorString()));
            return;
        }
        socket = std::move(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        if (!socket->setSocketDescriptor(m_descriptor)) {
            return;
        }
    }
    FrameChannel channel(*socket, m_config.limits);
    try {
        serve(channel);
    } catch (const EProtocolError& e) {
        logLine(QStringLiteral("Sesión de %1 cerrada: %2").arg(channel.peerText(), e.message()));
        try {
            channel.writeFrame(encodeProtocolFault(e.message()), m_config.requestTimeoutMs);
        } catch (const EConnectionLost&) {
            // The peer is gone already; there is nobody left to tell.
        }
    } catch (const EConnectionLost& e) {
        logLine(e.message());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Sesión de %1 interrumpida: %2")
                    .arg(channel.peerText(), QString::fromLocal8Bit(e.what())));
    }
    // The server object goes first: a transaction it still holds is rolled back when
    // its database connection closes.
    m_server.reset();
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        socket->waitForDisconnected(1000);
    }
}

void ServerSession::serve(FrameChannel& channel) {
    const auto stop = [this] { return m_stopping.load(); };
    const std::optional<QByteArray> hello =
        channel.readFrame(m_config.requestTimeoutMs, m_config.requestTimeoutMs, stop);
    if (!hello) {
        return;
    }
    WireReader r(*hello, m_config.limits);
    if (r.readArrayHeader() != 2 || r.readText() != QLatin1String(kProtocolName)) {
        throw EProtocolError(QStringLiteral("El cliente no habla el protocolo del servidor de "
                                            "aplicaciones"));
    }
    const qint64 version = r.readInt();
    r.expectEnd();
    if (version != kProtocolVersion) {
        throw EProtocolError(QStringLiteral("Versión de protocolo %1 no admitida; este servidor "
                                            "usa la versión %2")
                                 .arg(version)
                                 .arg(kProtocolVersion));
    }
    if (!m_refusal.isEmpty()) {
        throw EProtocolError(m_refusal);
    }
    try {
        m_server = m_config.factory();
    } catch (const Exception& e) {
        throw EProtocolError(
            QStringLiteral("No se pudo abrir la sesión en el servidor: %1").arg(e.message()));
    }
    channel.writeFrame(okReply([](WireWriter& w) { w.writeInt(kProtocolVersion); }, 1),
                       m_config.requestTimeoutMs);
    while (true) {
        const std::optional<QByteArray> frame =
            channel.readFrame(m_config.idleTimeoutMs, m_config.requestTimeoutMs, stop);
        if (!frame) {
            return;
        }
        handle(channel, *frame);
    }
}

void ServerSession::handle(FrameChannel& channel, const QByteArray& frame) {
    WireReader r(frame, m_config.limits);
    const qsizetype items = r.readArrayHeader();
    if (items < 1) {
        throw EProtocolError(QStringLiteral("Petición vacía"));
    }
    const qint64 op = r.readInt();
    const auto expectItems = [&](qsizetype n) {
        if (items != n) {
            throw EProtocolError(QStringLiteral("Petición %1 con %2 elementos en lugar de %3")
                                     .arg(op)
                                     .arg(items)
                                     .arg(n));
        }
    };
    // The words the server object itself answers with, so that a host sees the same
    // message in-process and remotely; here the connection is closed as well.
    const auto requireLogin = [&] {
        if (!m_loggedIn) {
            throw EProtocolError(QStringLiteral("Debe iniciar sesión antes de usar el servidor"));
        }
    };
    const int timeout = m_config.requestTimeoutMs;

    // Every request is read and checked whole before the server object sees it, so a
    // malformed request never reaches the database. A failure of the call itself is an
    // answer, not a fault: the session goes on.
    switch (Op(op)) {
    case Op::GetRecords: {
        expectItems(4);
        const QString provider = r.readText();
        const QString commandText = r.readText();
        const ParamList params = readParams(r);
        r.expectEnd();
        requireLogin();
        DataPacket packet;
        QByteArray header;
        try {
            packet = m_server->AS_GetRecords(provider, commandText, params);
            WireWriter w;
            writePacketHeader(w, packet);
            header = w.take();
        } catch (const std::exception& e) {
            channel.writeFrame(encodeFailure(e), timeout);
            return;
        }
        const qsizetype rowCount = packet.rows.rowCount();
        channel.writeFrame(header, timeout, rowCount == 0);
        for (qsizetype first = 0; first < rowCount;) {
            qsizetype count = 0;
            const QByteArray chunk = encodeRowChunk(packet.rows, first, count);
            first += count;
            channel.writeFrame(chunk, timeout, first == rowCount);
        }
        return;
    }
    case Op::ApplyUpdates: {
        expectItems(4);
        const QString provider = r.readText();
        const Delta delta = readDelta(r);
        const qint64 maxErrors = r.readInt();
        r.expectEnd();
        requireLogin();
        QByteArray reply;
        try {
            const ApplyResult result = m_server->AS_ApplyUpdates(
                provider, delta, int(std::clamp<qint64>(maxErrors, -1, INT32_MAX)));
            reply = okReply([&](WireWriter& w) { writeApplyResult(w, result); }, 1);
        } catch (const std::exception& e) {
            reply = encodeFailure(e);
        }
        channel.writeFrame(reply, timeout);
        return;
    }
    case Op::GetProviderNames: {
        expectItems(1);
        r.expectEnd();
        requireLogin();
        QByteArray reply;
        try {
            const QStringList names = m_server->AS_GetProviderNames();
            reply = okReply([&](WireWriter& w) { w.writeValue(QVariant(names)); }, 1);
        } catch (const std::exception& e) {
            reply = encodeFailure(e);
        }
        channel.writeFrame(reply, timeout);
        return;
    }
    case Op::Invoke: {
        expectItems(3);
        const QString method = r.readText();
        QVariantList args = readList(r);
        r.expectEnd();
        const bool isLogin = method.compare(u"ProgramLogin", Qt::CaseInsensitive) == 0;
        // Set_Appserver belongs before the login; it only records the host's protocol.
        if (!isLogin && method.compare(u"Set_Appserver", Qt::CaseInsensitive) != 0) {
            requireLogin();
        }
        QByteArray reply;
        try {
            const QVariant result = m_server->invoke(method, args);
            reply = okReply(
                [&](WireWriter& w) {
                    w.writeValue(result);
                    writeList(w, args);
                },
                2);
            // 1 is the refusal; every other answer lets the session in.
            if (isLogin && result.toInt() != 1) {
                m_loggedIn = true;
            }
        } catch (const std::exception& e) {
            reply = encodeFailure(e);
        }
        channel.writeFrame(reply, timeout);
        return;
    }
    }
    throw EProtocolError(QStringLiteral("Petición desconocida %1").arg(op));
}

} // namespace tarvik::appserver::net
