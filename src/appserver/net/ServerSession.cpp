/*
 * Serves one client connection from the accepted descriptor to its close. run() wraps the socket,
 * in TLS if configured, and turns exceptions into a fault frame or a log line; serve() checks the
 * greeting and then reads one request at a time for handle(). Until login() succeeds, short
 * timeouts and small frame limits apply and only the login and the host's protocol call are
 * accepted. The database server object is created by the login and released before the socket
 * closes. An EProtocolError ends the connection, while failures of a server call are mostly sent
 * back as ordinary answers.
 */
#include "ServerSession.h"

#include "CallWatchdog.h"
#include "ConnectionAdmission.h"
#include "FrameChannel.h"
#include "LoginThrottle.h"
#include "Protocol.h"

#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace tarvik::appserver::net {

namespace {
constexpr qint64 kSocketReadBuffer = 64 * 1024;

void logLine(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// `results` must write exactly resultCount values, because the array header is sent ahead of them
// and also counts the status. invokeReply() passes 2, so its array has three items.
QByteArray okReply(const std::function<void(WireWriter&)>& results, qsizetype resultCount) {
    WireWriter w;
    w.writeArrayHeader(1 + resultCount);
    w.writeInt(int(Status::Ok));
    results(w);
    return w.take();
}

// The arguments travel back as they stand after the call, which is how the client receives the
// ones the method changed.
QByteArray invokeReply(const QVariant& result, const QVariantList& args) {
    return okReply(
        [&](WireWriter& w) {
            w.writeValue(result);
            writeList(w, args);
        },
        2);
}

// A user name as the log shows it: whatever a peer sends, one short line.
QString loggedUser(const QString& user) {
    // Cut to 64 UTF-16 units; a line break or other unprintable character becomes `?`, so a name
    // cannot start a log line of its own.
    QString shown = user.left(64);
    for (QChar& c : shown) {
        if (!c.isPrint()) {
            c = u'?';
        }
    }
    return shown;
}

QString sessionsFullText(int maxSessions) {
    return QStringLiteral("El servidor de aplicaciones atiende ya el máximo de %1 "
                          "sesiones; inténtelo más tarde")
        .arg(maxSessions);
}

QString userSessionsFullText(const QString& user, int maxSessions) {
    return QStringLiteral("El usuario %1 tiene ya abiertas las %2 sesiones que se le permiten; "
                          "cierre alguna e inténtelo de nuevo")
        .arg(user)
        .arg(maxSessions);
}
} // namespace

// Does no socket work: the Qt socket is created in run() and so belongs to the thread that
// executes it.
ServerSession::ServerSession(qintptr socketDescriptor, const SessionConfig& config,
                             const std::atomic<bool>& stopping,
                             std::shared_ptr<ConnectionSlot> slot)
    : m_descriptor(socketDescriptor), m_config(config), m_stopping(stopping),
      m_slot(std::move(slot)) {}

ServerSession::~ServerSession() = default;

// Either the whole service is stopping or this connection alone was evicted. A session without a
// slot knows only the first reason.
bool ServerSession::stopRequested() const {
    return m_stopping.load() || (m_slot && m_slot->evicted.load());
}

// Sleeps in steps of at most 50 ms so that a stop is noticed quickly: pause(120) sleeps about 50,
// 50 and 20. The lower bound of 1 avoids spinning when less than a millisecond remains.
void ServerSession::pause(int ms) const {
    QDeadlineTimer until(ms);
    while (!until.hasExpired() && !stopRequested()) {
        QThread::msleep(quint64(std::clamp<qint64>(until.remainingTime(), 1, 50)));
    }
}

void ServerSession::run() {
    std::unique_ptr<QTcpSocket> socket;
    if (m_config.tls) {
        auto ssl = std::make_unique<QSslSocket>();
        ssl->setSslConfiguration(*m_config.tls);
        if (!ssl->setSocketDescriptor(m_descriptor)) {
            return;
        }
        // Read before the handshake, because a socket that is no longer connected does not report
        // its peer address.
        const QString peer = ssl->peerAddress().toString();
        ssl->startServerEncryption();
        if (!ssl->waitForEncrypted(m_config.loginTimeoutMs)) {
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
    // What a peer has sent waits in the kernel until a frame needs it, not in our memory.
    socket->setReadBufferSize(kSocketReadBuffer);
    FrameChannel channel(*socket, m_config.loginLimits);
    // Lets the channel consult the same stop condition that serve() passes to its reads.
    channel.setStopRequest([this] { return stopRequested(); });
    try {
        serve(channel);
    } catch (const EProtocolError& e) {
        // The peer is told why before the close. Sending that can itself find the connection gone,
        // hence the inner try.
        logLine(QStringLiteral("Sesión de %1 cerrada: %2").arg(channel.peerText(), e.message()));
        try {
            channel.writeFrame(encodeProtocolFault(e.message()), m_config.requestTimeoutMs);
        } catch (const EConnectionLost&) {
            // The peer is gone already; there is nobody left to tell.
        }
    } catch (const EPeerClosed&) {
        // The client ended its session: nothing to report.
    } catch (const EConnectionLost& e) {
        logLine(e.message());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Sesión de %1 interrumpida: %2")
                    .arg(channel.peerText(), QString::fromLocal8Bit(e.what())));
    }
    // The server object goes first: a transaction it still holds is rolled back when
    // its database connection closes.
    m_server.reset();
    // Data still buffered is sent before the socket closes, so a last reply or fault gets up to
    // one second to leave.
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        socket->waitForDisconnected(1000);
    }
}

void ServerSession::serve(FrameChannel& channel) {
    const auto stop = [this] { return stopRequested(); };
    // The greeting must arrive within the login timeout; no frame means the session simply ends.
    const std::optional<QByteArray> hello =
        channel.readFrame(m_config.loginTimeoutMs, m_config.loginTimeoutMs, stop);
    if (!hello) {
        return;
    }
    WireReader r(*hello, m_config.loginLimits);
    // The greeting is an array of two: protocol name and version. The text is read only if the
    // count is right.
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
    // An early refusal that reserves nothing: a place can still be taken by others before this
    // client logs in, and admitSession() makes the binding decision.
    if (m_config.admission && m_config.admission->sessionsFull()) {
        throw EProtocolError(sessionsFullText(m_config.admission->limits().maxSessions));
    }
    channel.writeFrame(okReply([](WireWriter& w) { w.writeInt(kProtocolVersion); }, 1),
                       m_config.loginTimeoutMs);
    while (true) {
        // Chosen again for each request, since a login handled in the previous round may have
        // changed the state either way.
        const int idle = m_loggedIn ? m_config.idleTimeoutMs : m_config.loginTimeoutMs;
        const int request = m_loggedIn ? m_config.requestTimeoutMs : m_config.loginTimeoutMs;
        const std::optional<QByteArray> frame = channel.readFrame(idle, request, stop);
        if (!frame) {
            return;
        }
        if (m_slot) {
            m_slot->busy = true;
        }
        handle(channel, *frame);
        if (m_slot) {
            // The time is stored before busy is cleared, so a slot shown as free carries the end
            // of this request and not of an earlier one.
            m_slot->idleSince = ConnectionAdmission::now();
            m_slot->busy = false;
        }
    }
}

// Runs a call under the watchdog and turns its exceptions into an encoded failure, so the caller
// writes the returned bytes in both cases. m_server must exist, as it is dereferenced here.
QByteArray ServerSession::watched(const std::function<QByteArray()>& call) {
    CallWatchdog::Watch watch(m_config.watchdog.get(), *m_server, m_descriptor,
                              m_config.statementTimeoutMs);
    try {
        return call();
    } catch (const std::exception& e) {
        // Only a call that the watchdog timed out gets the replacement text; other failures go
        // back as thrown.
        if (watch.reason() != CallWatchdog::Reason::TimedOut) {
            return encodeFailure(e);
        }
        // The engine's message and the statement are kept when the exception carries them. A limit
        // of 600000 ms is shown as 600 seconds.
        const auto* server = dynamic_cast<const EServerError*>(&e);
        return encodeFailure(EServerError(
            {QStringLiteral("La instrucción superó el tiempo máximo de %1 segundos y se canceló")
                 .arg(m_config.statementTimeoutMs / 1000),
             server != nullptr ? server->error().engineMessage : QString(),
             server != nullptr ? server->error().statement : QString()}));
    }
}

// Does nothing if the server object already exists. A factory Exception becomes an EProtocolError,
// so the connection ends instead of answering and going on.
void ServerSession::openServer() {
    if (m_server) {
        return;
    }
    try {
        m_server = m_config.factory();
    } catch (const Exception& e) {
        throw EProtocolError(
            QStringLiteral("No se pudo abrir la sesión en el servidor: %1").arg(e.message()));
    }
    // Passes on the Set_Appserver call that handle() answered while there was no server object to
    // receive it.
    if (m_setAppserver) {
        QVariantList args = *m_setAppserver;
        m_setAppserver.reset();
        try {
            m_server->invoke(QStringLiteral("Set_Appserver"), args);
        } catch (const std::exception&) {
            // It only records the host's protocol; a server without it has nothing to keep.
        }
    }
}

// Promotes the slot to a session of this user or throws, which closes the connection. Without
// admission control or a slot it lets every session through. An evicted slot gets the same message
// as a full server.
void ServerSession::admitSession(const QString& user) {
    if (!m_config.admission || !m_slot) {
        return;
    }
    using Promotion = ConnectionAdmission::Promotion;
    switch (m_config.admission->promote(*m_slot, user)) {
    case Promotion::Done:
        return;
    case Promotion::UserFull:
        throw EProtocolError(userSessionsFullText(loggedUser(user),
                                                  m_config.admission->limits().maxSessionsPerUser));
    case Promotion::SessionsFull:
    case Promotion::Evicted:
        break;
    }
    throw EProtocolError(sessionsFullText(m_config.admission->limits().maxSessions));
}

// Takes a connection through throttle, password check, admission and ProgramLogin, in that order
// when the password can be checked ahead. Refused credentials are answered with result 1 and the
// connection may try again until its failure limit; a lack of room ends it. Each exit after a
// promotion that does not log the user in either demotes the slot or throws out of the session.
void ServerSession::login(FrameChannel& channel, QVariantList& args) {
    const int timeout = m_config.requestTimeoutMs;
    // args[0] is the parameter list, with the user at index 1 and the password at index 2. value()
    // yields an empty variant for a missing item, so a short list gives an empty name rather than
    // an out-of-range access.
    const QVariantList params = args.value(0).toList();
    const QString user = params.value(1).toString().trimmed();
    const QString address = m_slot ? m_slot->address : channel.peerText();
    const QString who =
        QStringLiteral("usuario '%1' desde %2").arg(loggedUser(user), channel.peerText());
    // Params are the caller's own: the password in them never travels back.
    const auto reply = [&](const QVariant& result) {
        QVariantList written = args;
        if (!written.isEmpty()) {
            written[0] = QVariant();
        }
        channel.writeFrame(invokeReply(result, written), timeout);
    };
    // The delay comes before the answer, so the client has to wait for it. The limit is tested
    // after the answer: with failuresPerConnection at 3, the third failure is still answered and
    // then the connection closes.
    const auto refuseWrongPassword = [&](const QVariant& result) {
        ++m_failedLogins;
        logLine(QStringLiteral("Inicio de sesión fallido: %1").arg(who));
        if (m_config.throttle) {
            pause(m_config.throttle->failed(user, address, m_failedLogins));
        }
        m_server.reset();
        reply(result);
        if (m_config.throttle &&
            m_failedLogins >= m_config.throttle->settings().failuresPerConnection) {
            throw EProtocolError(QStringLiteral("Demasiados intentos fallidos de inicio de "
                                                "sesión en esta conexión"));
        }
    };
    // For errors that are not a wrong password: they add nothing to m_failedLogins or the
    // throttle, and the client may try again on the same connection.
    const auto fail = [&](const std::exception& e) {
        const QByteArray failure = encodeFailure(e);
        logLine(QStringLiteral("Inicio de sesión rechazado: %1: %2")
                    .arg(who, QString::fromLocal8Bit(e.what())));
        m_server.reset();
        channel.writeFrame(failure, timeout);
    };
    // A repeated login first gives up the earlier one, so if it fails the connection is left
    // logged out, with its slot demoted and the small frame limit back.
    m_loggedIn = false;
    if (m_config.admission && m_slot) {
        m_config.admission->demote(m_slot);
    }
    channel.setMaxFrameBytes(m_config.loginLimits.maxFrameBytes);
    // The refusals below assign args[1] and args[2] directly, so both must exist.
    while (args.size() < 3) {
        args.append(QVariant());
    }

    if (m_config.throttle) {
        // A throttled login is refused before any password work and is not counted as a further
        // failure. The client gets result 1 and the reason in args[2].
        const QString refusal = m_config.throttle->refusal(user, address);
        if (!refusal.isEmpty()) {
            logLine(QStringLiteral("Inicio de sesión rechazado: %1: %2").arg(who, refusal));
            args[1] = QVariantList();
            args[2] = refusal;
            reply(1);
            return;
        }
    }
    // The password is checked before the session's own database connections exist, so
    // that a login that fails, or waits for its turn, holds none of them.
    const bool checkedAhead = m_config.checkPassword && params.size() >= 6;
    // With no checker or fewer than six parameters, ProgramLogin alone decides, and admission
    // waits until it has accepted.
    if (checkedAhead) {
        QString refusal;
        try {
            refusal = m_config.checkPassword(user, params.value(2).toString());
        } catch (const std::exception& e) {
            fail(e);
            return;
        }
        if (!refusal.isEmpty()) {
            args[1] = QVariantList();
            args[2] = refusal;
            refuseWrongPassword(1);
            return;
        }
        // Admission precedes openServer(), so a session over the limit opens no database
        // connection. In exchange, the failure paths below have to demote the slot again.
        admitSession(user);
    }
    QVariant result;
    try {
        openServer();
        result = m_server->invoke(QStringLiteral("ProgramLogin"), args);
    } catch (const EProtocolError&) {
        // Rethrown to end the connection, unlike the handler below, which answers and lets the
        // session continue.
        if (m_config.admission && m_slot) {
            m_config.admission->demote(m_slot);
        }
        throw;
    } catch (const std::exception& e) {
        if (m_config.admission && m_slot) {
            m_config.admission->demote(m_slot);
        }
        fail(e);
        return;
    }
    if (result.toInt() == 1) {
        // Demoted before refuseWrongPassword(), so the slot does not stay promoted during the
        // delay.
        if (m_config.admission && m_slot) {
            m_config.admission->demote(m_slot);
        }
        refuseWrongPassword(result);
        return;
    }
    // A blocked user gets the answer that explains why, and no session at any layer.
    if (args.value(1).toList().value(4).toBool()) {
        // The flag is the fifth item of the list in args[1]; a missing list or item reads as
        // false. This is not counted as a failed attempt.
        logLine(QStringLiteral("Inicio de sesión rechazado: %1: usuario bloqueado").arg(who));
        if (m_config.admission && m_slot) {
            m_config.admission->demote(m_slot);
        }
        m_server.reset();
        reply(result);
        return;
    }
    // Here the server object already exists, so a refusal for lack of room has to release it
    // before the connection ends.
    if (!checkedAhead) {
        try {
            admitSession(user);
        } catch (const EProtocolError&) {
            m_server.reset();
            throw;
        }
    }
    // Reported only once the session is admitted, so a correct password refused for lack of room
    // does not count as a success.
    if (m_config.throttle) {
        m_config.throttle->succeeded(user, address);
    }
    // From here handle() decodes with the full limits and serve() waits with the session timeouts.
    m_loggedIn = true;
    m_failedLogins = 0;
    channel.setMaxFrameBytes(m_config.limits.maxFrameBytes);
    reply(result);
}

// Decodes one request, an array whose first item is the operation, and writes its answer.
// Malformed requests and calls that need a login throw, which closes the connection.
void ServerSession::handle(FrameChannel& channel, const QByteArray& frame) {
    WireReader r(frame, m_loggedIn ? m_config.limits : m_config.loginLimits);
    const qsizetype items = r.readArrayHeader();
    if (items < 1) {
        throw EProtocolError(QStringLiteral("Petición vacía"));
    }
    const qint64 op = r.readInt();
    const auto expectItems = [&](qsizetype n) {
        // The count includes the operation itself: GetRecords has 4 items, the operation,
        // provider, command text and parameters.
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

    // Before a login nothing but the login's own arguments is decoded. Every request is
    // read and checked whole before the server object sees it, so a malformed request
    // never reaches the database. A failure of the call itself is an
    // answer, not a fault: the session goes on.
    switch (Op(op)) {
    case Op::GetRecords: {
        requireLogin();
        expectItems(4);
        const QString provider = r.readText();
        const QString commandText = r.readText();
        const ParamList params = readParams(r);
        r.expectEnd();
        DataPacket packet;
        // watched() returns bytes for success and failure alike; this flag tells a packet header,
        // which rows follow, from an encoded failure, which is the whole answer.
        bool fetched = false;
        const QByteArray header = watched([&] {
            packet = m_server->AS_GetRecords(provider, commandText, params);
            WireWriter w;
            writePacketHeader(w, packet);
            fetched = true;
            return w.take();
        });
        if (!fetched) {
            channel.writeFrame(header, timeout);
            return;
        }
        const qsizetype rowCount = packet.rows.rowCount();
        // The last argument is true only for the final frame of the answer. The header is that
        // frame when there are no rows.
        channel.writeFrame(header, timeout, rowCount == 0);
        // encodeRowChunk() reports in `count` how many rows it took, and the loop advances by that
        // much. If 1000 rows went out as 400, 400 and 200, only the third chunk would be marked
        // final. Each frame has its own write timeout, outside the statement limit.
        for (qsizetype first = 0; first < rowCount;) {
            qsizetype count = 0;
            const QByteArray chunk = encodeRowChunk(packet.rows, first, count);
            first += count;
            channel.writeFrame(chunk, timeout, first == rowCount);
        }
        return;
    }
    case Op::ApplyUpdates: {
        requireLogin();
        expectItems(4);
        const QString provider = r.readText();
        const Delta delta = readDelta(r);
        const qint64 maxErrors = r.readInt();
        r.expectEnd();
        channel.writeFrame(
            watched([&] {
                // Clamping keeps a 64-bit value from wrapping in the cast: -5 becomes -1, and
                // anything above INT32_MAX becomes INT32_MAX.
                const ApplyResult result = m_server->AS_ApplyUpdates(
                    provider, delta, int(std::clamp<qint64>(maxErrors, -1, INT32_MAX)));
                return okReply([&](WireWriter& w) { writeApplyResult(w, result); }, 1);
            }),
            timeout);
        return;
    }
    case Op::GetProviderNames: {
        requireLogin();
        expectItems(1);
        r.expectEnd();
        QByteArray reply;
        // Runs without the watchdog, so it needs its own conversion of exceptions into an answer.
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
        const bool isLogin = method.compare(u"ProgramLogin", Qt::CaseInsensitive) == 0;
        // Set_Appserver belongs before the login; it only records the host's protocol.
        const bool isProtocol = method.compare(u"Set_Appserver", Qt::CaseInsensitive) == 0;
        // Tested before the arguments are decoded, so a client without a login cannot make the
        // service build them for other methods.
        if (!isLogin && !isProtocol) {
            requireLogin();
        }
        QVariantList args = readList(r);
        r.expectEnd();
        if (isLogin) {
            login(channel, args);
            return;
        }
        // With no server object yet, the arguments are kept for openServer() and echoed with an
        // empty result. Once the object exists, the call goes through like any other method.
        if (isProtocol && !m_server) {
            m_setAppserver = args;
            channel.writeFrame(invokeReply(QVariant(), args), timeout);
            return;
        }
        // invoke() may change `args` in place, so the reply is built after it, inside the same
        // guarded call.
        channel.writeFrame(watched([&] {
                               const QVariant result = m_server->invoke(method, args);
                               return invokeReply(result, args);
                           }),
                           timeout);
        return;
    }
    }
    // Each case above returns or throws, so only an operation that matches none of them arrives
    // here.
    throw EProtocolError(QStringLiteral("Petición desconocida %1").arg(op));
}

} // namespace tarvik::appserver::net
