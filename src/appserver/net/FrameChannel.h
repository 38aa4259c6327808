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

// Frames over a connected socket with the socket's blocking calls, for a thread that
// runs no event loop. The socket stays the caller's.
class FrameChannel {
public:
    FrameChannel(QTcpSocket& socket, const WireLimits& limits);

    // Waits up to idleMs for the first byte of a frame, then up to requestMs for the
    // rest of it. While no frame has begun, `stop` is asked now and then and a true
    // answer returns nullopt. Throws EConnectionLost, or EProtocolError for a frame
    // header outside the limits.
    std::optional<QByteArray> readFrame(int idleMs, int requestMs,
                                        const std::function<bool()>& stop = {});
    // Queues a frame; waits for the socket only when much is queued, or always
    // when `flush` is set. Throws EConnectionLost.
    void writeFrame(QByteArrayView payload, int timeoutMs, bool flush = true);

    QString peerText() const { return m_peer; }

private:
    void waitWritten(qint64 threshold, int timeoutMs);

    QTcpSocket& m_socket;
    FrameDecoder m_decoder;
    QString m_peer;
};

} // namespace tarvik::appserver::net
