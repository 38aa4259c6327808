#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

namespace tarvik::appserver::net {

// A peer sent bytes that are not a well-formed frame or message. The connection that
// carried them is closed; nothing else is affected.
class EProtocolError : public Exception {
public:
    using Exception::Exception;
};

// Bounds the decoder enforces before it allocates or recurses, so that a hostile
// peer cannot make it use more than about one frame of memory.
struct WireLimits {
    qsizetype maxFrameBytes = 16 * 1024 * 1024;
    int maxDepth = 32;
    qsizetype maxTextBytes = 16 * 1024 * 1024;
    qsizetype maxArrayItems = 4 * 1024 * 1024;
    // What the decoded values of one frame may take in memory: a byte on the wire can
    // become a whole variant.
    qsizetype maxDecodedBytes = 64 * 1024 * 1024;
};

// The type tag in front of every value. Numbers are little-endian; lengths and
// counts are unsigned 32-bit.
enum class WireTag : quint8 {
    Null = 0,
    TypedNull = 1, // followed by the tag of the value's type
    False = 2,
    True = 3,
    Int32 = 4,
    Int64 = 5,
    Double = 6,
    Text = 7,      // UTF-8
    Date = 8,      // Julian day, 64-bit
    Time = 9,      // milliseconds since midnight, 32-bit
    DateTime = 10, // zone byte (0 local, 1 UTC, 2 offset), Julian day, ms of day, [offset s]
    Bytes = 11,
    Array = 12,
    TextList = 13, // count, then that many length-prefixed UTF-8 texts
};

// Appends type-tagged values to a buffer.
class WireWriter {
public:
    // Throws EConvertError for a value of a type the wire cannot carry.
    void writeValue(const QVariant& value);
    void writeArrayHeader(qsizetype count);
    void writeInt(qint64 value);
    void writeText(const QString& text);
    void writeBytes(QByteArrayView bytes);

    const QByteArray& data() const { return m_data; }
    QByteArray take() { return std::move(m_data); }

private:
    void putTag(WireTag tag) { m_data.append(char(tag)); }
    void putU8(quint8 v) { m_data.append(char(v)); }
    void putU32(quint32 v);
    void putI64(qint64 v);
    void putLength(qsizetype n);
    void putUtf8(const QString& text);

    QByteArray m_data;
};

// Reads type-tagged values from one frame's payload, checking every length against
// the bytes that remain and the limits. Every failure throws EProtocolError.
class WireReader {
public:
    WireReader(QByteArrayView data, const WireLimits& limits);

    QVariant readValue();
    // Reads an Array tag and its count; the caller reads that many values.
    qsizetype readArrayHeader();
    qint64 readInt();
    QString readText();
    bool readBool();
    // A Bytes value, as a view into the payload being read.
    QByteArrayView readBytes();

    bool atEnd() const { return m_pos == m_data.size(); }
    // Throws unless every byte has been read.
    void expectEnd() const;

private:
    QVariant readValue(int depth);
    QVariant readPayload(WireTag tag, int depth);
    WireTag readTag();
    quint8 getU8();
    quint32 getU32();
    qint64 getI64();
    qsizetype getCount(qsizetype minBytesPerItem);
    QString getUtf8();
    QByteArrayView getBytes();
    void need(qsizetype bytes) const;
    void charge(qsizetype bytes);

    QByteArrayView m_data;
    WireLimits m_limits;
    qsizetype m_pos = 0;
    qsizetype m_decoded = 0;
};

} // namespace tarvik::appserver::net
