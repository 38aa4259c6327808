/*
 * Packs rows of typed values into byte runs inside growing chunks and reads them back as QVariants
 * or as StoredValue views. Incoming values are encoded into one scratch buffer, which storeScratch
 * copies into the arena as a finished run; the position it returns goes into the row index, whose
 * order is the row order. A run carries neither its length nor its column types, so readers walk
 * it from its first tag with m_types, and encoding, decoding, skipping and checking must agree on
 * each type's layout. The row-building calls share the scratch buffer with the other writers, so
 * nothing else may be written between beginRow and endRow. Readers rely on well-formed runs, which
 * is why appendRuns checks received bytes before it stores them.
 */
#include "DataPacket.h"

#include "platform/core/Exception.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {
constexpr std::size_t kChunkSize = std::size_t(1) << 20;
constexpr std::size_t kFirstChunkSize = std::size_t(1) << 12;
// Tag bytes that open each encoded value. A boolean has no payload: kValue stands for false and
// kTrue for true. For the other types kValue announces that a payload follows.
constexpr unsigned char kNull = 0;
constexpr unsigned char kValue = 1;
constexpr unsigned char kTrue = 2;
constexpr qint64 kMsecsPerDay = 86400000;

// Maps small magnitudes of either sign to small unsigned numbers, so that negatives also make
// short varints: 0, -1, 1, -2 become 0, 1, 2, 3. The right shift copies the sign, giving all ones
// for a negative value and zero otherwise.
std::uint64_t zigzag(qint64 v) {
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}
// Inverse of zigzag: the low bit selects whether the halved value is inverted, so 3 gives 1 ^ -1 =
// -2.
qint64 unzigzag(std::uint64_t v) {
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// Reads groups of seven bits, lowest first, until a byte without the high bit: 0xAC 0x02 gives
// 0x2C + (2 << 7) = 300. There is no end pointer, so the caller must know that a complete varint
// starts at p.
std::uint64_t readVarint(const unsigned char*& p) {
    std::uint64_t v = 0;
    int shift = 0;
    while (true) {
        const unsigned char b = *p++;
        v |= std::uint64_t(b & 0x7f) << shift;
        if ((b & 0x80) == 0) {
            return v;
        }
        shift += 7;
    }
}

// Types whose payload is a single varint. Times are stored plain and the rest in zigzag form,
// which makes no difference to skipping or measuring them. A type added here needs matching cases
// in encodeValue, readStored and decodeValue, whose defaults treat a payload as sized text.
bool isVarintType(TFieldType t) {
    return t == TFieldType::ftSmallint || t == TFieldType::ftInteger ||
           t == TFieldType::ftLargeint || t == TFieldType::ftDate || t == TFieldType::ftTime ||
           t == TFieldType::ftDateTime;
}

// Skips one encoded value; p points at its tag byte.
void skipValue(TFieldType type, const unsigned char*& p) {
    const unsigned char tag = *p++;
    // Nulls and booleans end at their tag, so reading on would consume the next column's tag.
    if (tag == kNull || type == TFieldType::ftBoolean) {
        return;
    }
    if (type == TFieldType::ftFloat) {
        p += sizeof(double);
    } else if (isVarintType(type)) {
        readVarint(p);
    } else {
        const std::uint64_t len = readVarint(p);
        p += len;
    }
}

// Date-times are decoded for every row a cursor passes. Building a local one from its
// fields asks the C library's mktime, which searches for the instant; reading an instant
// back (localtime) is direct. So the instant is guessed from the UTC offsets of the
// last values and kept when it reads back as the same fields. Otherwise (a change of
// daylight-saving time, an hour that does not exist) and outside the years every
// platform counts the same way, Qt decides as before.
QDateTime localDateTime(qint64 day, qint64 ms) {
    constexpr qint64 kUnixEpochDay = 2440588; // 1970-01-01
    constexpr qint64 kLastPlainDay = 2465425; // 2038-01-01
    // The two latest distinct guesses cover a zone's standard and daylight-saving offsets, so rows
    // that alternate between them still avoid the slow path. Each thread keeps its own pair, which
    // needs no locking.
    thread_local qint64 offsets[2] = {0, 0};
    const QDate date = QDate::fromJulianDay(day);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    if (day <= kUnixEpochDay || day >= kLastPlainDay) {
        return QDateTime(date, time);
    }
    // The wall-clock time counted as if it were UTC; subtracting the zone's offset gives the
    // instant. At UTC+1, midnight of 1970-01-02 has wall = 86400000, offset = 3600000 and instant
    // 82800000.
    const qint64 wall = (day - kUnixEpochDay) * kMsecsPerDay + ms;
    for (const qint64 offset : offsets) {
        const QDateTime guess = QDateTime::fromMSecsSinceEpoch(wall - offset, Qt::LocalTime);
        if (guess.date() == date && guess.time() == time) {
            return guess;
        }
    }
    const QDateTime exact(date, time);
    // Only a valid result yields an offset worth remembering. The older entry is dropped and the
    // newest is tried first next time.
    if (exact.isValid()) {
        offsets[1] = offsets[0];
        offsets[0] = wall - exact.toMSecsSinceEpoch();
    }
    return exact;
}

// Reads one encoded value as stored; p points at its tag byte and moves past the value.
void readStored(TFieldType type, const unsigned char*& p, StoredValue& value) {
    const unsigned char tag = *p++;
    // Only null and the members that the column type uses are written. A StoredValue reused from
    // row to row therefore keeps old contents in its other members, and in all of them but null
    // when the value is null.
    value.null = tag == kNull;
    if (value.null) {
        return;
    }
    switch (type) {
    case TFieldType::ftBoolean:
        value.integer = tag == kTrue ? 1 : 0;
        return;
    case TFieldType::ftFloat:
        // Values are packed without padding, so the double may start at any address and has to be
        // copied out rather than read through a double pointer.
        std::memcpy(&value.real, p, sizeof value.real);
        p += sizeof value.real;
        return;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        value.integer = int(unzigzag(readVarint(p)));
        return;
    case TFieldType::ftLargeint:
    case TFieldType::ftDate:
        value.integer = unzigzag(readVarint(p));
        return;
    case TFieldType::ftTime:
        value.msecs = int(readVarint(p));
        return;
    case TFieldType::ftDateTime: {
        const qint64 v = unzigzag(readVarint(p));
        // Division truncates towards zero, so an instant before Julian day 0 leaves a negative
        // remainder. For v = -1 the quotient is 0 and the remainder -1, which the correction below
        // turns into day -1 and 86399999 ms.
        value.integer = v / kMsecsPerDay;
        qint64 ms = v % kMsecsPerDay;
        if (ms < 0) {
            ms += kMsecsPerDay;
            --value.integer;
        }
        value.msecs = int(ms);
        return;
    }
    default: {
        const std::uint64_t len = readVarint(p);
        // The view points at the bytes in the run itself; nothing is copied here.
        value.bytes = QByteArrayView(reinterpret_cast<const char*>(p), qsizetype(len));
        p += len;
    }
    }
}

// Builds the QVariant on top of readStored, so the byte layout is known in one place for both
// kinds of reader. A null comes back as an invalid QVariant, and p moves past the value in either
// case.
QVariant decodeValue(TFieldType type, const unsigned char*& p) {
    StoredValue value;
    readStored(type, p, value);
    if (value.null) {
        return {};
    }
    switch (type) {
    case TFieldType::ftBoolean:
        return value.integer != 0;
    case TFieldType::ftFloat:
        return value.real;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return int(value.integer);
    case TFieldType::ftLargeint:
        return qlonglong(value.integer);
    case TFieldType::ftDate:
        return QDate::fromJulianDay(value.integer);
    case TFieldType::ftTime:
        return QTime::fromMSecsSinceStartOfDay(value.msecs);
    case TFieldType::ftDateTime:
        return localDateTime(value.integer, value.msecs);
    case TFieldType::ftBlob:
        // Copies the bytes, because the returned QVariant may outlive the run that the view points
        // into.
        return value.bytes.toByteArray();
    default:
        return QString::fromUtf8(value.bytes);
    }
}

// The length of the run of one value that starts at p, or 0 when the bytes up to end
// are not one well-formed value of the type.
std::size_t checkedValueSize(TFieldType type, const unsigned char* p, const unsigned char* end) {
    const unsigned char* const start = p;
    if (p == end) {
        return 0;
    }
    const unsigned char tag = *p++;
    // A complete null or boolean is its tag alone, so the size is 1. Since even the shortest value
    // takes one byte, 0 is free to mean malformed.
    if (tag == kNull || (type == TFieldType::ftBoolean && (tag == kValue || tag == kTrue))) {
        return std::size_t(p - start);
    }
    if (tag != kValue || type == TFieldType::ftBoolean || type == TFieldType::ftUnknown) {
        return 0;
    }
    if (type == TFieldType::ftFloat) {
        return end - p < qsizetype(sizeof(double)) ? 0 : std::size_t(p - start) + sizeof(double);
    }
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        // A 64-bit number needs at most ten groups of seven bits, the last one at shift 63. An
        // eleventh byte would be shifted by 70, which is undefined for a 64-bit type, so the loop
        // stops before reading it.
        if (p == end || shift > 63) {
            return 0;
        }
        const unsigned char b = *p++;
        v |= std::uint64_t(b & 0x7f) << shift;
        if ((b & 0x80) == 0) {
            break;
        }
    }
    if (isVarintType(type)) {
        // A time must lie within one day: 86399999 is the last value accepted. The check comes
        // before readStored narrows the number to int.
        if (type == TFieldType::ftTime && v >= std::uint64_t(kMsecsPerDay)) {
            return 0;
        }
        return std::size_t(p - start);
    }
    // Compares the length with the bytes that remain before p is advanced; adding a huge length
    // first could carry the pointer outside the buffer.
    if (v > std::uint64_t(end - p)) {
        return 0;
    }
    const unsigned char* const text = p;
    p += v;
    if (type == TFieldType::ftBlob) {
        return std::size_t(p - start);
    }
    // Text must be UTF-8, as every text the store writes is.
    for (const unsigned char* q = text; q < p;) {
        const unsigned char c = *q;
        if (c < 0x80) {
            ++q;
            continue;
        }
        // The lead byte tells how many continuation bytes follow. A stray continuation byte, such
        // as 0x80, matches none of the patterns and gives -1.
        const int extra = (c & 0xe0) == 0xc0   ? 1
                          : (c & 0xf0) == 0xe0 ? 2
                          : (c & 0xf8) == 0xf0 ? 3
                                               : -1;
        if (extra < 0 || p - q <= extra) {
            return 0;
        }
        // Keeps the payload bits of the lead byte: five, four or three for one, two or three
        // continuation bytes. For E2 82 AC the lead gives 2, and the loop then makes 0x82 and
        // finally 0x20AC.
        std::uint32_t cp = c & (0x3f >> extra);
        for (int i = 1; i <= extra; ++i) {
            if ((q[i] & 0xc0) != 0x80) {
                return 0;
            }
            cp = (cp << 6) | (q[i] & 0x3f);
        }
        // The smallest code point that needs each length, indexed by the number of continuation
        // bytes. A longer form than necessary is refused: C0 80 decodes to 0, below 0x80.
        // Surrogates and numbers above 0x10FFFF are refused as well.
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            return 0;
        }
        q += extra + 1;
    }
    return std::size_t(p - start);
}
} // namespace

RowStore::RowStore(QList<TFieldType> types) : m_types(std::move(types)) {}

void RowStore::putByte(unsigned char b) {
    m_scratch.push_back(b);
}

void RowStore::putBytes(const void* data, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    m_scratch.insert(m_scratch.end(), b, b + size);
}

void RowStore::putVarint(std::uint64_t v) {
    // Emits the low seven bits first, with the high bit set while more follow; the cast drops the
    // bits above the byte. 300 becomes 0xAC 0x02, and 0 still takes one byte.
    while (v >= 0x80) {
        m_scratch.push_back(static_cast<unsigned char>(v | 0x80));
        v >>= 7;
    }
    m_scratch.push_back(static_cast<unsigned char>(v));
}

// A value's tag and what readStored reads back: a date-time as its milliseconds since
// the start of its Julian day, text and bytes after their length.
void RowStore::putDateTime(qint64 julianDay, int msecsOfDay) {
    putByte(kValue);
    putVarint(zigzag(julianDay * kMsecsPerDay + msecsOfDay));
}

void RowStore::putSized(const void* data, std::size_t size) {
    putByte(kValue);
    putVarint(std::uint64_t(size));
    putBytes(data, size);
}

// Values that already have their column's canonical form (ASCII text, integers in
// range, doubles, date-times) go straight into the run: the server's fetch loop stores
// every value of a large result through here. Anything else takes the general path.
bool RowStore::putDirect(TFieldType type, const QVariant& raw) {
    // False must mean that nothing was written, because encodeValue then encodes the same value
    // from the start. That is why each case finishes its checks before its first putByte. Nulls
    // are left to the general path, which writes their tag.
    if (raw.isNull()) {
        return false;
    }
    const int id = raw.metaType().id();
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo: {
        if (id != QMetaType::QString) {
            return false;
        }
        const QString& text = *static_cast<const QString*>(raw.constData());
        const QChar* p = text.constData();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            // The whole text is scanned before the tag goes in. With ASCII only, the number of
            // UTF-16 units equals the number of UTF-8 bytes, so n can serve as the stored length.
            if (p[i].unicode() >= 0x80) {
                return false;
            }
        }
        putByte(kValue);
        putVarint(std::uint64_t(n));
        const std::size_t at = m_scratch.size();
        m_scratch.resize(at + std::size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            m_scratch[at + std::size_t(i)] = static_cast<unsigned char>(p[i].unicode());
        }
        return true;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        if (id != QMetaType::Int && id != QMetaType::LongLong) {
            return false;
        }
        const qlonglong v = raw.toLongLong();
        // A number outside the column's range is not cut down here; it goes to toFieldValue like
        // any other value that needs conversion.
        if ((type == TFieldType::ftSmallint && (v < -32768 || v > 32767)) ||
            (type == TFieldType::ftInteger && (v < INT32_MIN || v > INT32_MAX))) {
            return false;
        }
        putByte(kValue);
        putVarint(zigzag(v));
        return true;
    }
    case TFieldType::ftFloat: {
        if (id != QMetaType::Double) {
            return false;
        }
        putByte(kValue);
        const double d = *static_cast<const double*>(raw.constData());
        putBytes(&d, sizeof d);
        return true;
    }
    case TFieldType::ftDateTime: {
        if (id != QMetaType::QDateTime) {
            return false;
        }
        const QDateTime& dt = *static_cast<const QDateTime*>(raw.constData());
        if (!dt.isValid()) {
            return false;
        }
        // Stores the date and time fields as they read; the run keeps no time zone, and
        // localDateTime later interprets them as local time.
        putDateTime(dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
        return true;
    }
    default:
        return false;
    }
}

void RowStore::encodeValue(TFieldType type, const QVariant& raw) {
    if (putDirect(type, raw)) {
        return;
    }
    // Nullness is tested after the conversion, so a value that toFieldValue turns into a null is
    // stored as one.
    const QVariant value = toFieldValue(type, raw);
    if (isNullValue(value)) {
        putByte(kNull);
        return;
    }
    switch (type) {
    case TFieldType::ftBoolean:
        putByte(value.toBool() ? kTrue : kValue);
        return;
    case TFieldType::ftFloat: {
        putByte(kValue);
        const double d = value.toDouble();
        putBytes(&d, sizeof d);
        return;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        putByte(kValue);
        putVarint(zigzag(value.toLongLong()));
        return;
    case TFieldType::ftDate:
        putByte(kValue);
        putVarint(zigzag(value.toDate().toJulianDay()));
        return;
    case TFieldType::ftTime:
        putByte(kValue);
        putVarint(std::uint64_t(value.toTime().msecsSinceStartOfDay()));
        return;
    case TFieldType::ftDateTime: {
        const QDateTime dt = value.toDateTime();
        putDateTime(dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
        return;
    }
    case TFieldType::ftBlob: {
        const QByteArray bytes = value.toByteArray();
        putSized(bytes.constData(), std::size_t(bytes.size()));
        return;
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        putSized(utf8.constData(), std::size_t(utf8.size()));
        return;
    }
    }
}

std::uint64_t RowStore::appendRun(const QVariantList& values) {
    // The number of values must match exactly, since a run has no column count and a missing value
    // would make readers continue into the bytes of another run.
    if (values.size() != m_types.size()) {
        throw Exception(QStringLiteral("Número de valores (%1) distinto del número de campos (%2)")
                            .arg(values.size())
                            .arg(m_types.size()));
    }
    beginRow();
    for (const QVariant& v : values) {
        addValue(v);
    }
    // The row is complete in the scratch buffer. The caller decides where the returned position
    // goes in the index, which is how append, insert and replace share this method.
    m_building = -1;
    return storeScratch();
}

std::uint64_t RowStore::storeScratch() {
    const std::size_t size = m_scratch.size();
    // A run is never split between chunks, so readers can walk it with one pointer. When it does
    // not fit in the last chunk, the space left there stays unused.
    if (m_chunks.empty() || m_chunkUsed.back() + size > m_chunkCapacity.back()) {
        // Small stores stay small: chunks grow from 4 KiB to 1 MiB.
        const std::size_t grown =
            std::min(kChunkSize, kFirstChunkSize << std::min<std::size_t>(m_chunks.size(), 8));
        // Capacities double from 4096 bytes for the first chunk to 4096 << 8 = 1 MiB from the
        // ninth on. A run larger than that gets a chunk of exactly its own size.
        const std::size_t capacity = std::max(grown, size);
        m_chunks.emplace_back(new unsigned char[capacity]);
        m_chunkUsed.push_back(0);
        m_chunkCapacity.push_back(capacity);
    }
    const std::size_t offset = m_chunkUsed.back();
    std::memcpy(m_chunks.back().get() + offset, m_scratch.data(), size);
    m_chunkUsed.back() += size;
    // Packs the position into one number: chunk 2 at offset 100 gives 0x0000000200000064. rowData
    // takes it apart again. Indexes are used instead of pointers to keep an entry at eight bytes
    // with its chunk known.
    return (std::uint64_t(m_chunks.size() - 1) << 32) | std::uint64_t(offset);
}

void RowStore::beginRow() {
    // Also discards whatever an unfinished row left in the buffer; the index is not touched until
    // endRow.
    m_scratch.clear();
    m_building = 0;
}

void RowStore::addValue(const QVariant& value) {
    Q_ASSERT(m_building >= 0 && m_building < m_types.size());
    encodeValue(m_types[m_building], value);
    ++m_building;
}

void RowStore::addNull() {
    Q_ASSERT(m_building >= 0 && m_building < m_types.size());
    putByte(kNull);
    ++m_building;
}

void RowStore::addInteger(qint64 value) {
    Q_ASSERT(m_building >= 0 && m_building < m_types.size());
    const TFieldType type = m_types[m_building];
    const bool fits = type == TFieldType::ftLargeint ||
                      (type == TFieldType::ftInteger && value >= INT32_MIN && value <= INT32_MAX) ||
                      (type == TFieldType::ftSmallint && value >= -32768 && value <= 32767);
    if (!fits) {
        // addValue encodes the value and moves to the next column itself, so returning here keeps
        // the column from being counted twice. addDouble and addText do the same.
        addValue(qlonglong(value));
        return;
    }
    putByte(kValue);
    putVarint(zigzag(value));
    ++m_building;
}

void RowStore::addDouble(double value) {
    Q_ASSERT(m_building >= 0 && m_building < m_types.size());
    if (m_types[m_building] != TFieldType::ftFloat) {
        addValue(value);
        return;
    }
    putByte(kValue);
    putBytes(&value, sizeof value);
    ++m_building;
}

void RowStore::addText(const char* ascii, std::size_t size) {
    Q_ASSERT(m_building >= 0 && m_building < m_types.size());
    const TFieldType type = m_types[m_building];
    if (type != TFieldType::ftString && type != TFieldType::ftFixedChar &&
        type != TFieldType::ftMemo) {
        addValue(QString::fromLatin1(ascii, qsizetype(size)));
        return;
    }
    // ASCII bytes are already valid UTF-8, so they are copied as they stand, with no check of
    // their content.
    putSized(ascii, size);
    ++m_building;
}

void RowStore::addDateTime(qint64 julianDay, int msecsOfDay) {
    Q_ASSERT(m_building >= 0 && m_building < m_types.size());
    // Unlike the other typed adds, this one has no conversion path: the column type is only
    // asserted, and the caller must know it beforehand.
    Q_ASSERT(m_types[m_building] == TFieldType::ftDateTime);
    putDateTime(julianDay, msecsOfDay);
    ++m_building;
}

void RowStore::endRow() {
    // Each column needs exactly one add, nulls included, because readers find columns by position
    // alone.
    Q_ASSERT(m_building == m_types.size());
    m_building = -1;
    m_offsets.push_back(storeScratch());
}

void RowStore::appendRow(const QVariantList& values) {
    m_offsets.push_back(appendRun(values));
}

void RowStore::insertRow(qsizetype row, const QVariantList& values) {
    Q_ASSERT(row >= 0 && row <= rowCount());
    const std::uint64_t run = appendRun(values);
    // The new run lies at the end of the arena; only its index entry goes to the requested place,
    // and later entries move up by one. With row equal to rowCount() this appends.
    m_offsets.insert(m_offsets.begin() + row, run);
}

void RowStore::setRow(qsizetype row, const QVariantList& values) {
    Q_ASSERT(row >= 0 && row < rowCount());
    // The entry changes only after the new run is stored, so a failed conversion leaves the old
    // row in place. The old run remains in the arena until compact or clear.
    m_offsets[std::size_t(row)] = appendRun(values);
}

void RowStore::removeRow(qsizetype row) {
    Q_ASSERT(row >= 0 && row < rowCount());
    // Removes the index entry alone, so the arena does not shrink.
    m_offsets.erase(m_offsets.begin() + row);
}

void RowStore::clear() {
    // The column types stay, so the store can be filled again at once.
    m_chunks.clear();
    m_chunkUsed.clear();
    m_chunkCapacity.clear();
    m_offsets.clear();
    m_scratch.clear();
    m_building = -1;
}

void RowStore::reserve(qsizetype rows) {
    // Reserves index entries only; chunks are still allocated as runs arrive.
    m_offsets.reserve(std::size_t(rows));
}

const unsigned char* RowStore::rowData(qsizetype row) const {
    Q_ASSERT(row >= 0 && row < rowCount());
    const std::uint64_t at = m_offsets[std::size_t(row)];
    // The high half selects the chunk and the low half the byte within it. The pointer addresses
    // the tag of column 0.
    return m_chunks[std::size_t(at >> 32)].get() + (at & 0xffffffffu);
}

QVariant RowStore::value(qsizetype row, int column) const {
    Q_ASSERT(column >= 0 && column < columnCount());
    const unsigned char* p = rowData(row);
    // There is no column index in a run, so the cost grows with the column number. To read many
    // columns of a row, row() and readRow() pass over the run just once.
    for (int c = 0; c < column; ++c) {
        skipValue(m_types[c], p);
    }
    return decodeValue(m_types[column], p);
}

bool RowStore::isNull(qsizetype row, int column) const {
    const unsigned char* p = rowData(row);
    for (int c = 0; c < column; ++c) {
        skipValue(m_types[c], p);
    }
    // The tag alone answers the question, so the value is not decoded.
    return *p == kNull;
}

QVariantList RowStore::row(qsizetype row) const {
    QVariantList values;
    values.reserve(m_types.size());
    const unsigned char* p = rowData(row);
    for (const TFieldType type : m_types) {
        values.append(decodeValue(type, p));
    }
    return values;
}

void RowStore::readRow(qsizetype row, std::span<StoredValue> values) const {
    Q_ASSERT(values.size() == std::size_t(m_types.size()));
    const unsigned char* p = rowData(row);
    for (qsizetype c = 0; c < m_types.size(); ++c) {
        readStored(m_types[c], p, values[std::size_t(c)]);
    }
}

QByteArrayView RowStore::rowRun(qsizetype row) const {
    const unsigned char* const start = rowData(row);
    const unsigned char* p = start;
    // The run's length is not stored; skipping each column finds its end.
    for (const TFieldType type : m_types) {
        skipValue(type, p);
    }
    return {reinterpret_cast<const char*>(start), qsizetype(p - start)};
}

void RowStore::appendRuns(QByteArrayView runs, qsizetype count) {
    // storeScratch takes its bytes from m_scratch, so the copying below would overwrite a row
    // still being built.
    Q_ASSERT(m_building < 0);
    const auto* p = reinterpret_cast<const unsigned char*>(runs.data());
    const unsigned char* const end = p + runs.size();
    std::vector<std::size_t> sizes;
    sizes.reserve(std::size_t(std::max<qsizetype>(count, 0)));
    // The first pass only checks and measures. Storing waits until all the runs and the total
    // length have proved right, so that an exception leaves the rows as they were. A count of zero
    // or less accepts only empty input.
    for (qsizetype r = 0; r < count; ++r) {
        const unsigned char* const start = p;
        for (const TFieldType type : m_types) {
            const std::size_t size = checkedValueSize(type, p, end);
            if (size == 0) {
                // The message counts rows from 1, hence r + 1.
                throw EConvertError(
                    QStringLiteral("Fila %1 mal formada en los datos recibidos").arg(r + 1));
            }
            p += size;
        }
        sizes.push_back(std::size_t(p - start));
    }
    if (p != end) {
        throw EConvertError(
            QStringLiteral("%1 bytes de más tras las filas recibidas").arg(end - p));
    }
    p = reinterpret_cast<const unsigned char*>(runs.data());
    m_offsets.reserve(m_offsets.size() + sizes.size());
    for (const std::size_t size : sizes) {
        // Goes through the scratch buffer so that received runs are placed by the same chunk rules
        // as locally built ones.
        m_scratch.assign(p, p + size);
        m_offsets.push_back(storeScratch());
        p += size;
    }
}

void RowStore::compact() {
    RowStore fresh(m_types);
    fresh.reserve(rowCount());
    // Rows are decoded and encoded again in index order, so their numbers do not change and
    // abandoned runs are not carried over. Both arenas exist until the move, so memory use rises
    // for a while.
    for (qsizetype r = 0; r < rowCount(); ++r) {
        fresh.appendRow(row(r));
    }
    *this = std::move(fresh);
}

std::size_t RowStore::memoryUsage() const {
    // Counts reserved capacity rather than bytes in use, so removing rows does not lower the
    // figure. The scratch buffer is left out.
    std::size_t bytes = m_offsets.capacity() * sizeof(std::uint64_t);
    for (const std::size_t capacity : m_chunkCapacity) {
        bytes += capacity;
    }
    return bytes;
}

int DataPacket::indexOf(const QString& fieldName) const {
    for (int i = 0; i < fields.size(); ++i) {
        // If names differ only in case, the first field wins.
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace tarvik
