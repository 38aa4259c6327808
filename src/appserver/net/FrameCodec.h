#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tarvik::appserver::net {

// A frame is a 4-byte big-endian payload length and the payload: one type-tagged
// value. An empty payload is never valid.
constexpr qsizetype kFrameHeaderBytes = 4;

QByteArray encodeFrame(QByteArrayView payload);

// Cuts a byte stream into frames. A length of zero or above the limit throws
// EProtocolError as soon as the header has arrived, before the payload is buffered.
class FrameDecoder {
public:
    explicit FrameDecoder(qsizetype maxFrameBytes);

    void setMaxFrameBytes(qsizetype maxFrameBytes) { m_maxFrameBytes = maxFrameBytes; }
    void feed(QByteArrayView bytes);
    std::optional<QByteArray> next();
    // Bytes of a frame that has not arrived whole yet.
    bool hasPartialFrame() const { return m_buffer.size() > m_pos; }
    // How many more bytes complete the frame being received (its header first), so a
    // reader never takes more from the peer than the limit allows.
    qsizetype bytesWanted() const;

private:
    qsizetype m_maxFrameBytes;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

} // namespace tarvik::appserver::net
