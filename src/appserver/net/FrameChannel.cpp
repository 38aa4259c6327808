/*
 * Moves whole frames over a socket by blocking in short waits, so that a stop request is noticed
 * between them. Reading passes bytes to the decoder until it yields a frame; writing queues an
 * encoded frame and waits for the backlog to shrink. Both loops look for success before they test
 * for stop, time-out or a closed socket, so a frame that has fully arrived is still delivered
 * after the peer closes.
 */
#include "FrameChannel.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <algorithm>

namespace tarvik::appserver::net {

namespace {
// How often a waiting reader looks at its stop request.
constexpr int kStopPollMs = 100;
constexpr qint64 kMaxQueuedBytes = 4 * 1024 * 1024;
constexpr qint64 kReadChunk = 1024 * 1024;
} // namespace

// The peer text is built now because the socket no longer reports an address once disconnected,
// which is when the error messages need it.
FrameChannel::FrameChannel(QTcpSocket& socket, const WireLimits& limits)
    : m_socket(socket), m_decoder(limits.maxFrameBytes),
      m_peer(QStringLiteral("%1:%2").arg(socket.peerAddress().toString()).arg(socket.peerPort())) {}

std::optional<QByteArray> FrameChannel::readFrame(int idleMs, int requestMs,
                                                  const std::function<bool()>& stop) {
    QDeadlineTimer idle(idleMs);
    QDeadlineTimer request(QDeadlineTimer::Forever);
    bool started = false;
    while (true) {
        // Only as much as the frame being received still needs: what a peer sends
        // beyond a frame's limit is never taken in.
        while (m_socket.bytesAvailable() > 0) {
            // With everything already available, a payload of 2.5 MiB is read as 4 header bytes,
            // then 1 MiB, 1 MiB and 0.5 MiB. Calling next() after each piece rejects a bad header
            // before its payload is read.
            m_decoder.feed(m_socket.read(std::min<qint64>(m_decoder.bytesWanted(), kReadChunk)));
            if (auto frame = m_decoder.next()) {
                return frame;
            }
        }
        if (auto frame = m_decoder.next()) {
            return frame;
        }
        // The request clock is set once, so a peer that trickles bytes cannot extend it. With
        // idleMs 60000 and requestMs 5000, a first byte after 59 s gives the frame until about 64
        // s.
        if (!started && m_decoder.hasPartialFrame()) {
            started = true;
            request.setRemainingTime(requestMs);
        }
        if (stop && stop()) {
            return std::nullopt;
        }
        const QDeadlineTimer& deadline = started ? request : idle;
        if (deadline.hasExpired()) {
            throw EConnectionLost(started ? QStringLiteral("Tiempo de espera agotado recibiendo "
                                                           "un mensaje de %1")
                                                .arg(peerText())
                                          : QStringLiteral("Tiempo de espera agotado: %1 no "
                                                           "envió nada")
                                                .arg(peerText()));
        }
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            const QString text = QStringLiteral("Conexión cerrada por %1: %2")
                                     .arg(peerText(), m_socket.errorString());
            // Only a close with no partial frame buffered is the normal end; one in mid-frame is a
            // lost connection.
            if (!started && m_socket.error() == QAbstractSocket::RemoteHostClosedError) {
                throw EPeerClosed(text);
            }
            throw EConnectionLost(text);
        }
        const qint64 remaining = deadline.remainingTime(); // -1: no deadline
        // With 30000 ms left and a stop function the wait is 100 ms, with 40 ms left it is 40. The
        // lower bound of 1 keeps a deadline that passes just now from giving a wait of zero.
        int wait = remaining < 0 ? -1 : int(std::clamp<qint64>(remaining, 1, INT32_MAX));
        if (stop) {
            wait = wait < 0 ? kStopPollMs : std::min(wait, kStopPollMs);
        }
        m_socket.waitForReadyRead(wait);
    }
}

// Returns once at most `threshold` bytes are queued. The time-out covers the whole wait and is not
// renewed by progress.
void FrameChannel::waitWritten(qint64 threshold, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (m_socket.bytesToWrite() > threshold) {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            throw EConnectionLost(QStringLiteral("Conexión cerrada por %1: %2")
                                      .arg(peerText(), m_socket.errorString()));
        }
        if (deadline.hasExpired()) {
            throw EConnectionLost(
                QStringLiteral("Tiempo de espera agotado enviando a %1").arg(peerText()));
        }
        if (m_stop && m_stop()) {
            throw EConnectionLost(
                QStringLiteral("Envío a %1 interrumpido: el servidor se detiene").arg(peerText()));
        }
        int wait = int(std::clamp<qint64>(deadline.remainingTime(), 1, INT32_MAX));
        if (m_stop) {
            wait = std::min(wait, kStopPollMs);
        }
        m_socket.waitForBytesWritten(wait);
    }
}

void FrameChannel::writeFrame(QByteArrayView payload, int timeoutMs, bool flush) {
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        throw EConnectionLost(
            QStringLiteral("Conexión cerrada por %1: %2").arg(peerText(), m_socket.errorString()));
    }
    m_socket.write(encodeFrame(payload));
    // Hands the system what it takes without blocking. No event loop would send it later, and
    // waitWritten() does not touch the socket when the backlog is within the threshold.
    m_socket.flush();
    waitWritten(flush ? 0 : kMaxQueuedBytes, timeoutMs);
}

} // namespace tarvik::appserver::net
