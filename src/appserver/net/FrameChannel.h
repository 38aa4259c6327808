#pragma once

#include "FrameCodec.h"
#include "WireFormat.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QTcpSocket;

namespace tarvik::appserver::net {

// The peer went away, or did not answer in time.
class EConnectionLost : public Exception {
public:
    using Exception::Exception;
};

// The peer closed the connection between two frames: the normal end of a session.
class EPeerClosed : public EConnectionLost {
public:
    using EConnectionLost::EConnectionLost;
};

// Frames over a connected socket with the socket's blocking calls, for a thread that
// runs no event loop. The socket stays the caller's.
class FrameChannel {
public:
    FrameChannel(QTcpSocket& socket, const WireLimits& limits);

    // Waits up to idleMs for the first byte of a frame, then up to requestMs for the
    // rest of it. Meanwhile `stop` is asked now and then and a true answer returns
    // nullopt, dropping a frame that has not arrived whole. Throws EConnectionLost, or
    // EProtocolError for a frame header outside the limits.
    std::optional<QByteArray> readFrame(int idleMs, int requestMs,
                                        const std::function<bool()>& stop = {});
    // Queues a frame; waits for the socket only when much is queued, or always
    // when `flush` is set. Throws EConnectionLost.
    void writeFrame(QByteArrayView payload, int timeoutMs, bool flush = true);

    // Asked while a write waits for the peer; a true answer gives up the write.
    void setStopRequest(std::function<bool()> stop) { m_stop = std::move(stop); }
    // Frames above this size are refused from now on.
    void setMaxFrameBytes(qsizetype bytes) { m_decoder.setMaxFrameBytes(bytes); }

    QString peerText() const { return m_peer; }

private:
    void waitWritten(qint64 threshold, int timeoutMs);

    QTcpSocket& m_socket;
    FrameDecoder m_decoder;
    QString m_peer;
    std::function<bool()> m_stop;
};

} // namespace tarvik::appserver::net
