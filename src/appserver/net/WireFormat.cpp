/*
 * Turns values into type-tagged bytes and back. On the way out, writeValue picks a tag from the
 * variant's type and the put helpers append the payload to one growing buffer, while the typed
 * write methods skip the variant. On the way in, a cursor moves over a payload the reader does not
 * own: each read takes a tag, then bytes that were first checked against what remains. Two totals
 * bound the work, the nesting depth passed down the recursion and the decoded size gathered over
 * the reader's whole life. Writer and reader must agree on layout byte for byte, so a change on
 * one side needs its twin on the other.
 */
#include "WireFormat.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QStringList>
#include <cstring>

namespace tarvik::appserver::net {

namespace {
// A time of day is valid from 0 to 86399999; this value itself is already the next midnight and is
// refused.
constexpr qint64 kMsecsPerDay = 86400000;

// Being noreturn, it lets value-returning readers end in a call to it without a dummy return.
[[noreturn]] void malformed(const QString& what) {
    throw EProtocolError(QStringLiteral("Mensaje mal formado: %1").arg(what));
}

// Several types share a tag, so the receiver may get a wider type than was sent: a short arrives
// as int, a float as double. UInt goes to Int64 because 4000000000 does not fit a signed 32-bit
// number. False stands for both booleans here; writeValue chooses between the two tags.
WireTag tagOfType(int typeId) {
    switch (typeId) {
    case QMetaType::Bool:
        return WireTag::False;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return WireTag::Int32;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return WireTag::Int64;
    case QMetaType::Double:
    case QMetaType::Float:
        return WireTag::Double;
    case QMetaType::QString:
    case QMetaType::QChar:
        return WireTag::Text;
    case QMetaType::QDate:
        return WireTag::Date;
    case QMetaType::QTime:
        return WireTag::Time;
    case QMetaType::QDateTime:
        return WireTag::DateTime;
    case QMetaType::QByteArray:
        return WireTag::Bytes;
    case QMetaType::QVariantList:
        return WireTag::Array;
    case QMetaType::QStringList:
        return WireTag::TextList;
    default:
        throw EConvertError(
            QStringLiteral("El tipo de valor %1 no se puede transmitir al servidor de aplicaciones")
                .arg(QString::fromLatin1(QMetaType(typeId).name())));
    }
}

// The type a TypedNull is rebuilt with. Null and TypedNull fall through to the error, so a typed
// null cannot name another null as its type.
QMetaType metaTypeOfTag(WireTag tag) {
    switch (tag) {
    case WireTag::False:
    case WireTag::True:
        return QMetaType::fromType<bool>();
    case WireTag::Int32:
        return QMetaType::fromType<int>();
    case WireTag::Int64:
        return QMetaType::fromType<qlonglong>();
    case WireTag::Double:
        return QMetaType::fromType<double>();
    case WireTag::Text:
        return QMetaType::fromType<QString>();
    case WireTag::Date:
        return QMetaType::fromType<QDate>();
    case WireTag::Time:
        return QMetaType::fromType<QTime>();
    case WireTag::DateTime:
        return QMetaType::fromType<QDateTime>();
    case WireTag::Bytes:
        return QMetaType::fromType<QByteArray>();
    case WireTag::Array:
        return QMetaType::fromType<QVariantList>();
    case WireTag::TextList:
        return QMetaType::fromType<QStringList>();
    case WireTag::Null:
    case WireTag::TypedNull:
        break;
    }
    malformed(QStringLiteral("tipo de nulo desconocido %1").arg(int(tag)));
}
} // namespace

// Shifting instead of copying memory fixes the byte order whatever the host's: 0x01020304 is
// written as 04 03 02 01.
void WireWriter::putU32(quint32 v) {
    char b[4];
    for (int i = 0; i < 4; ++i) {
        b[i] = char((v >> (8 * i)) & 0xff);
    }
    m_data.append(b, 4);
}

void WireWriter::putI64(qint64 value) {
    // The bits are shifted as unsigned, so a negative number keeps its two's complement form: -2
    // becomes FE followed by seven FF.
    const auto v = quint64(value);
    char b[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = char((v >> (8 * i)) & 0xff);
    }
    m_data.append(b, 8);
}

void WireWriter::putLength(qsizetype n) {
    // The wire has 32 bits for a length. A larger one is refused here, since the cast below would
    // drop its high bits and leave the reader out of step.
    if (n < 0 || quint64(n) > 0xffffffffu) {
        throw EConvertError(QStringLiteral("Valor demasiado grande para transmitir"));
    }
    putU32(quint32(n));
}

void WireWriter::putUtf8(const QString& text) {
    // The length counts UTF-8 bytes, not characters, so the text is converted first: "ñ" is one
    // QChar but is sent as length 2, then C3 B1.
    const QByteArray utf8 = text.toUtf8();
    putLength(utf8.size());
    m_data.append(utf8);
}

// The caller must follow this with exactly count values; there is no end mark, so a wrong count
// would make the reader take the next value for an item or run out of bytes.
void WireWriter::writeArrayHeader(qsizetype count) {
    putTag(WireTag::Array);
    putLength(count);
}

void WireWriter::writeInt(qint64 value) {
    // The smaller form is used when it fits: 2147483647 takes five bytes with its tag, 2147483648
    // takes nine. readInt accepts both.
    if (value >= INT32_MIN && value <= INT32_MAX) {
        putTag(WireTag::Int32);
        putU32(quint32(qint32(value)));
    } else {
        putTag(WireTag::Int64);
        putI64(value);
    }
}

void WireWriter::writeText(const QString& text) {
    putTag(WireTag::Text);
    putUtf8(text);
}

void WireWriter::writeBytes(QByteArrayView bytes) {
    putTag(WireTag::Bytes);
    putLength(bytes.size());
    m_data.append(bytes);
}

void WireWriter::writeValue(const QVariant& value) {
    if (!value.isValid()) {
        putTag(WireTag::Null);
        return;
    }
    const int typeId = value.metaType().id();
    const WireTag tag = tagOfType(typeId);
    // A null of a known type is two bytes, such as 01 04 for a null int, and keeps its type at the
    // other end. Lists are left out of this: a null list is sent as an empty one.
    if (value.isNull() && tag != WireTag::Array && tag != WireTag::TextList) {
        putTag(WireTag::TypedNull);
        putTag(tag);
        return;
    }
    switch (tag) {
    case WireTag::False:
        putTag(value.toBool() ? WireTag::True : WireTag::False);
        break;
    case WireTag::Int32:
        putTag(WireTag::Int32);
        putU32(quint32(qint32(value.toInt())));
        break;
    case WireTag::Int64:
        putTag(WireTag::Int64);
        putI64(typeId == QMetaType::ULongLong ? qint64(value.toULongLong()) : value.toLongLong());
        break;
    case WireTag::Double: {
        const double d = value.toDouble();
        qint64 bits = 0;
        // The bit pattern is copied, not a decimal text, so the number arrives exactly. 1.5 is
        // 0x3FF8000000000000, sent as six zero bytes, then F8 3F.
        std::memcpy(&bits, &d, sizeof bits);
        putTag(WireTag::Double);
        putI64(bits);
        break;
    }
    case WireTag::Text:
        writeText(value.toString());
        break;
    case WireTag::Date:
        putTag(WireTag::Date);
        // Day numbers avoid any text format: 2000-01-01 is sent as 2451545.
        putI64(value.toDate().toJulianDay());
        break;
    case WireTag::Time:
        putTag(WireTag::Time);
        putU32(quint32(value.toTime().msecsSinceStartOfDay()));
        break;
    case WireTag::DateTime: {
        // Wall-clock date and time, so that a value stored without a zone reads the
        // same on both ends whatever their local zones.
        const QDateTime dt = value.toDateTime();
        putTag(WireTag::DateTime);
        const Qt::TimeSpec spec = dt.timeSpec();
        if (spec == Qt::LocalTime) {
            putU8(0);
        } else if (spec == Qt::UTC) {
            putU8(1);
        } else {
            // Named time zones land here too. Their offset at that moment is sent but not the
            // zone's name, so a summer time in Madrid arrives as a fixed offset of 7200 seconds.
            putU8(2);
        }
        putI64(dt.date().toJulianDay());
        putU32(quint32(dt.time().msecsSinceStartOfDay()));
        // Must match the zone byte above: the reader expects these four extra bytes for zone 2 and
        // no others.
        if (spec != Qt::LocalTime && spec != Qt::UTC) {
            putU32(quint32(qint32(dt.offsetFromUtc())));
        }
        break;
    }
    case WireTag::Bytes:
        writeBytes(value.toByteArray());
        break;
    case WireTag::Array: {
        const QVariantList list = value.toList();
        writeArrayHeader(list.size());
        for (const QVariant& item : list) {
            // Items carry their own tags, so a list may mix types and hold further lists.
            writeValue(item);
        }
        break;
    }
    case WireTag::TextList: {
        const QStringList list = value.toStringList();
        putTag(WireTag::TextList);
        putLength(list.size());
        for (const QString& item : list) {
            // The items have no tag of their own, since the list's tag already says they are
            // texts.
            putUtf8(item);
        }
        break;
    }
    // tagOfType returns none of these three; they are listed so that the switch names every tag.
    case WireTag::Null:
    case WireTag::TypedNull:
    case WireTag::True:
        break;
    }
}

// The limits are copied but the data is only viewed: the payload must outlive the reader and any
// view readBytes returned.
WireReader::WireReader(QByteArrayView data, const WireLimits& limits)
    : m_data(data), m_limits(limits) {}

void WireReader::need(qsizetype bytes) const {
    // Compares with the bytes left instead of adding to the position, so a huge length cannot
    // overflow. With 10 bytes and the position at 6, 4 passes and 5 throws.
    if (bytes < 0 || bytes > m_data.size() - m_pos) {
        malformed(QStringLiteral("el mensaje termina antes de tiempo"));
    }
}

quint8 WireReader::getU8() {
    need(1);
    return quint8(m_data[m_pos++]);
}

quint32 WireReader::getU32() {
    need(4);
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast to quint8 comes first because char may be signed: F0 would otherwise widen to
        // FFFFFFF0 and overwrite the higher bytes.
        v |= quint32(quint8(m_data[m_pos + i])) << (8 * i);
    }
    m_pos += 4;
    return v;
}

qint64 WireReader::getI64() {
    need(8);
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) {
        v |= quint64(quint8(m_data[m_pos + i])) << (8 * i);
    }
    m_pos += 8;
    return qint64(v);
}

// Call before allocating. The total is never lowered, so many small values or nested lists draw on
// the same budget as one big value.
void WireReader::charge(qsizetype bytes) {
    m_decoded += bytes;
    if (m_decoded > m_limits.maxDecodedBytes) {
        malformed(QStringLiteral("el mensaje ocuparía más de %1 bytes en memoria")
                      .arg(m_limits.maxDecodedBytes));
    }
}

// A count of items is checked against the bytes left before anything is reserved:
// every item takes at least minBytesPerItem bytes.
qsizetype WireReader::getCount(qsizetype minBytesPerItem) {
    const qsizetype count = qsizetype(getU32());
    if (count > m_limits.maxArrayItems) {
        malformed(QStringLiteral("lista de %1 elementos, el máximo es %2")
                      .arg(count)
                      .arg(m_limits.maxArrayItems));
    }
    // Dividing the bytes left avoids a product that could overflow. With 20 bytes left and 4 per
    // item, 5 items pass and 6 are refused.
    if (count > (m_data.size() - m_pos) / minBytesPerItem) {
        malformed(QStringLiteral("lista de %1 elementos más larga que el mensaje").arg(count));
    }
    // Each item becomes at least one variant, whatever the caller builds of it.
    charge(count * qsizetype(sizeof(QVariant)));
    return count;
}

QString WireReader::getUtf8() {
    const qsizetype size = qsizetype(getU32());
    if (size > m_limits.maxTextBytes) {
        malformed(QStringLiteral("texto de %1 bytes, el máximo es %2")
                      .arg(size)
                      .arg(m_limits.maxTextBytes));
    }
    need(size);
    // UTF-16 needs at most two bytes for each UTF-8 byte: "a" grows from one to two, while "€"
    // shrinks from three to two.
    charge(2 * size);
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
    // back for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result as a QString is what runs the conversion, as decode() returns a lazy
    // object. With auto here, hasError below would be asked too early.
    QString text = decoder.decode(m_data.sliced(m_pos, size));
    if (decoder.hasError()) {
        malformed(QStringLiteral("texto que no es UTF-8 válido"));
    }
    m_pos += size;
    return text;
}

WireTag WireReader::readTag() {
    const quint8 tag = getU8();
    // TextList is the highest tag; one added after it must raise this bound or it will be refused.
    if (tag > quint8(WireTag::TextList)) {
        malformed(QStringLiteral("etiqueta de tipo desconocida %1").arg(tag));
    }
    return WireTag(tag);
}

QVariant WireReader::readValue() {
    return readValue(0);
}

QVariant WireReader::readValue(int depth) {
    return readPayload(readTag(), depth);
}

QVariant WireReader::readPayload(WireTag tag, int depth) {
    switch (tag) {
    case WireTag::Null:
        return {};
    case WireTag::TypedNull: {
        const WireTag of = readTag();
        // A null variant that still knows its type, the counterpart of the two bytes writeValue
        // sends.
        return QVariant(metaTypeOfTag(of));
    }
    case WireTag::False:
        return false;
    case WireTag::True:
        return true;
    case WireTag::Int32:
        return int(qint32(getU32()));
    case WireTag::Int64:
        return qlonglong(getI64());
    case WireTag::Double: {
        const qint64 bits = getI64();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case WireTag::Text:
        return getUtf8();
    case WireTag::Date: {
        const QDate date = QDate::fromJulianDay(getI64());
        // Day numbers outside the range QDate covers give an invalid date, which is refused
        // instead of being passed on.
        if (!date.isValid()) {
            malformed(QStringLiteral("fecha no válida"));
        }
        return date;
    }
    case WireTag::Time: {
        const quint32 ms = getU32();
        // Also keeps the value well within int for the cast below.
        if (ms >= kMsecsPerDay) {
            malformed(QStringLiteral("hora no válida"));
        }
        return QTime::fromMSecsSinceStartOfDay(int(ms));
    }
    case WireTag::DateTime: {
        const quint8 zone = getU8();
        const QDate date = QDate::fromJulianDay(getI64());
        const quint32 ms = getU32();
        if (zone > 2 || !date.isValid() || ms >= kMsecsPerDay) {
            malformed(QStringLiteral("fecha y hora no válidas"));
        }
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
        if (zone == 0) {
            // Takes the sent date and time as local time here, without converting: 10:30 stays
            // 10:30 even if the sender was in another zone.
            return QDateTime(date, time);
        }
        if (zone == 1) {
            return QDateTime(date, time, Qt::UTC);
        }
        const auto offset = qint32(getU32());
        // The limit is 64800 seconds either way, so +02:00 (7200) passes and 19 hours (68400) does
        // not.
        if (offset < -18 * 3600 || offset > 18 * 3600) {
            malformed(QStringLiteral("desfase horario no válido"));
        }
        return QDateTime(date, time, Qt::OffsetFromUTC, offset);
    }
    case WireTag::Bytes:
        // toByteArray copies, so the variant stays valid after the payload is gone.
        return getBytes().toByteArray();
    case WireTag::Array: {
        // depth counts the lists around this one. With a limit of 32, the outermost list is tested
        // as 1 and the 33rd nested one is refused before its items are reserved.
        if (depth + 1 > m_limits.maxDepth) {
            malformed(
                QStringLiteral("más de %1 niveles de listas anidadas").arg(m_limits.maxDepth));
        }
        // The shortest item is a single tag byte, such as a null or a boolean.
        const qsizetype count = getCount(1);
        QVariantList list;
        list.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            list.append(readValue(depth + 1));
        }
        return list;
    }
    case WireTag::TextList: {
        // The shortest item is an empty text, which is just its four-byte length.
        const qsizetype count = getCount(4);
        QStringList list;
        list.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            list.append(getUtf8());
        }
        return list;
    }
    }
    malformed(QStringLiteral("etiqueta de tipo desconocida"));
}

qsizetype WireReader::readArrayHeader() {
    const WireTag tag = readTag();
    if (tag != WireTag::Array) {
        malformed(QStringLiteral("se esperaba una lista y llegó la etiqueta %1").arg(int(tag)));
    }
    // This list does not count towards the depth, because the caller's readValue calls start again
    // at 0.
    return getCount(1);
}

qint64 WireReader::readInt() {
    const WireTag tag = readTag();
    if (tag == WireTag::Int32) {
        // The cast to signed restores negatives: FF FF FF FF reads as -1, not 4294967295.
        return qint32(getU32());
    }
    if (tag == WireTag::Int64) {
        return getI64();
    }
    malformed(QStringLiteral("se esperaba un entero y llegó la etiqueta %1").arg(int(tag)));
}

QString WireReader::readText() {
    const WireTag tag = readTag();
    if (tag != WireTag::Text) {
        malformed(QStringLiteral("se esperaba un texto y llegó la etiqueta %1").arg(int(tag)));
    }
    return getUtf8();
}

QByteArrayView WireReader::getBytes() {
    const qsizetype size = qsizetype(getU32());
    if (size > m_limits.maxTextBytes) {
        malformed(QStringLiteral("bloque de %1 bytes, el máximo es %2")
                      .arg(size)
                      .arg(m_limits.maxTextBytes));
    }
    need(size);
    charge(size);
    // No copy is made; the view points into the payload.
    const QByteArrayView bytes = m_data.sliced(m_pos, size);
    m_pos += size;
    return bytes;
}

QByteArrayView WireReader::readBytes() {
    const WireTag tag = readTag();
    if (tag != WireTag::Bytes) {
        malformed(QStringLiteral("se esperaban bytes y llegó la etiqueta %1").arg(int(tag)));
    }
    return getBytes();
}

bool WireReader::readBool() {
    const WireTag tag = readTag();
    if (tag == WireTag::False || tag == WireTag::True) {
        return tag == WireTag::True;
    }
    malformed(QStringLiteral("se esperaba un valor lógico y llegó la etiqueta %1").arg(int(tag)));
}

// To be called after the last expected value; without it, extra bytes behind a well-formed message
// would go unnoticed.
void WireReader::expectEnd() const {
    if (!atEnd()) {
        malformed(QStringLiteral("%1 bytes de más al final").arg(m_data.size() - m_pos));
    }
}

} // namespace tarvik::appserver::net
