/*
 * Converts between payloads and length-prefixed frames. The decoder appends incoming bytes to one
 * buffer and moves a read position past each frame it returns, so a frame may arrive in pieces or
 * several together.
 */
#include "FrameCodec.h"

#include "WireFormat.h"

#include <algorithm>

namespace tarvik::appserver::net {

QByteArray encodeFrame(QByteArrayView payload) {
    QByteArray frame;
    frame.reserve(kFrameHeaderBytes + payload.size());
    const auto size = quint32(payload.size());
    // Highest byte first: a size of 300 becomes 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8) {
        frame.append(char((size >> shift) & 0xff));
    }
    frame.append(payload);
    return frame;
}

FrameDecoder::FrameDecoder(qsizetype maxFrameBytes) : m_maxFrameBytes(maxFrameBytes) {}

void FrameDecoder::feed(QByteArrayView bytes) {
    // Shifting only when at least half is consumed limits copying: 600 of 1000 moves 400 bytes,
    // while 400 of 1000 waits.
    if (m_pos > 0 && m_pos * 2 >= m_buffer.size()) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes);
}

qsizetype FrameDecoder::bytesWanted() const {
    const qsizetype available = m_buffer.size() - m_pos;
    if (available < kFrameHeaderBytes) {
        return kFrameHeaderBytes - available;
    }
    quint32 size = 0;
    for (int i = 0; i < kFrameHeaderBytes; ++i) {
        // Without quint8, a byte of 0x80 or more could be sign-extended and spoil the higher bits.
        size = (size << 8) | quint8(m_buffer[m_pos + i]);
    }
    const qsizetype payload = std::min<qsizetype>(qsizetype(size), m_maxFrameBytes);
    // A header announcing 10 with 6 bytes held gives 4 + 10 - 6 = 8. The minimum of 1 keeps a
    // reader from asking for nothing.
    return std::max<qsizetype>(1, kFrameHeaderBytes + payload - available);
}

std::optional<QByteArray> FrameDecoder::next() {
    const qsizetype available = m_buffer.size() - m_pos;
    if (available < kFrameHeaderBytes) {
        return std::nullopt;
    }
    quint32 size = 0;
    for (int i = 0; i < kFrameHeaderBytes; ++i) {
        size = (size << 8) | quint8(m_buffer[m_pos + i]);
    }
    // A throw leaves m_pos at this header; the decoder does not skip to a later frame.
    if (size == 0) {
        throw EProtocolError(QStringLiteral("Trama vacía"));
    }
    if (qint64(size) > qint64(m_maxFrameBytes)) {
        throw EProtocolError(
            QStringLiteral("Trama de %1 bytes, el máximo es %2").arg(size).arg(m_maxFrameBytes));
    }
    if (available - kFrameHeaderBytes < qsizetype(size)) {
        return std::nullopt;
    }
    QByteArray payload = m_buffer.sliced(m_pos + kFrameHeaderBytes, size);
    m_pos += kFrameHeaderBytes + size;
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    return payload;
}

} // namespace tarvik::appserver::net
