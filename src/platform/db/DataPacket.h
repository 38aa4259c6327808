#pragma once

#include "FieldType.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarvik {

// How a provider treats a field when it resolves a delta.
enum ProviderFlag : quint8 {
    pfInUpdate = 1, // written by INSERT and UPDATE
    pfInWhere = 2,  // compared in the WHERE clause of UPDATE and DELETE
    pfInKey = 4,    // part of the key that locates the row
    pfHidden = 8,
};

// The description of one column of a data packet.
struct FieldInfo {
    QString name;
    TFieldType type = TFieldType::ftString;
    int size = 0; // characters for text, 0 otherwise
    bool required = false;
    bool readOnly = false;
    quint8 providerFlags = pfInUpdate | pfInWhere;

    bool operator==(const FieldInfo&) const = default;
};

// One value as a row store keeps it, read without building a QVariant: what the
// QVariant of its column type would hold. Text (UTF-8) and bytes point into the store
// and stay valid until the store changes.
struct StoredValue {
    bool null = true;
    qint64 integer = 0; // integers and booleans (0, 1); the Julian day of dates and date-times
    int msecs = 0;      // times and date-times: milliseconds since the start of the day
    double real = 0;
    QByteArrayView bytes; // text and blobs
};

// Rows stored compactly: every row is one run of bytes in an arena (a tag byte per
// value, integers as zig-zag varints, text as UTF-8 with its length), and the store
// keeps one offset per row. Changing a row appends its new run; compact() drops the
// runs no row points at any more. Values come back as canonical QVariants of the
// column types given at construction.
class RowStore {
public:
    RowStore() = default;
    explicit RowStore(QList<TFieldType> types);

    int columnCount() const { return int(m_types.size()); }
    const QList<TFieldType>& columnTypes() const { return m_types; }
    qsizetype rowCount() const { return qsizetype(m_offsets.size()); }
    bool isEmpty() const { return m_offsets.empty(); }

    // Values are converted to the column type (toFieldValue) before storing.
    void appendRow(const QVariantList& values);
    void insertRow(qsizetype row, const QVariantList& values);
    void setRow(qsizetype row, const QVariantList& values);
    void removeRow(qsizetype row);
    void clear();
    void reserve(qsizetype rows);

    QVariant value(qsizetype row, int column) const;
    QVariantList row(qsizetype row) const;
    // Every value of a row as stored, for readers of many rows that need no QVariant;
    // values has columnCount() entries. A date-time is the wall-clock date and time
    // stored, also one the local zone skips, for which value() holds no valid QDateTime.
    void readRow(qsizetype row, std::span<StoredValue> values) const;
    bool isNull(qsizetype row, int column) const;

    // Row-at-a-time building without QVariantList allocations (used by the server's
    // fetch loop): beginRow, one add per column in column order, endRow.
    void beginRow();
    void addValue(const QVariant& value);
    void endRow();
    // The same for values read straight from an engine, without a QVariant: each stores
    // what addValue stores for the equivalent value, and takes addValue's path when the
    // value does not fit its column as it stands. addText takes ASCII text only, and
    // addDateTime a date-time column only.
    void addNull();
    void addInteger(qint64 value);
    void addDouble(double value);
    void addText(const char* ascii, std::size_t size);
    void addDateTime(qint64 julianDay, int msecsOfDay);

    // A row's run of bytes as the store holds it, and the way back: appendRuns stores
    // `count` runs laid end to end (the network client keeps the rows the server sent
    // without decoding them). Every run is checked against the column types first; bytes
    // that are not exactly `count` well-formed runs throw EConvertError and add nothing.
    QByteArrayView rowRun(qsizetype row) const;
    void appendRuns(QByteArrayView runs, qsizetype count);

    void compact();
    // Bytes held by the arena and the row index.
    std::size_t memoryUsage() const;

private:
    const unsigned char* rowData(qsizetype row) const;
    std::uint64_t appendRun(const QVariantList& values);
    std::uint64_t storeScratch();
    void encodeValue(TFieldType type, const QVariant& value);
    bool putDirect(TFieldType type, const QVariant& raw);
    void putByte(unsigned char b);
    void putBytes(const void* data, std::size_t size);
    void putVarint(std::uint64_t v);
    void putDateTime(qint64 julianDay, int msecsOfDay);
    void putSized(const void* data, std::size_t size);

    QList<TFieldType> m_types;
    std::vector<std::unique_ptr<unsigned char[]>> m_chunks;
    std::vector<std::size_t> m_chunkUsed;
    std::vector<std::size_t> m_chunkCapacity;
    std::vector<std::uint64_t> m_offsets; // chunk index << 32 | offset in chunk
    std::vector<unsigned char> m_scratch; // the run being built
    int m_building = -1;                  // next column of the row being built, -1 when none
};

// What a provider returns for a command text: column descriptions and the rows.
struct DataPacket {
    QList<FieldInfo> fields;
    QString tableName;     // the table the rows were read from; empty: read-only rows
    QStringList keyFields; // the fields of that table's primary key
    RowStore rows;

    int indexOf(const QString& fieldName) const; // case-insensitive, -1 when absent
};

// A value handed to a provider for a ":NAME" parameter of the command text.
struct ParamValue {
    QString name;
    TFieldType type = TFieldType::ftUnknown; // ftUnknown: take the value's own type
    QVariant value;

    bool operator==(const ParamValue&) const = default;
};
using ParamList = QList<ParamValue>;

enum class TUpdateKind : quint8 { ukModify, ukInsert, ukDelete };

// One row of a delta: for a modify, the values the client read (oldValues) and the
// values it wants (newValues, changed marking which columns it touched); an insert
// has only newValues, a delete only oldValues.
struct DeltaRow {
    TUpdateKind kind = TUpdateKind::ukModify;
    QVariantList oldValues;
    QVariantList newValues;
    QList<bool> changed;

    bool operator==(const DeltaRow&) const = default;
};

// The changes to the rows of one data packet, sent back with the packet's table and
// key fields: the server applies them to that table only.
struct Delta {
    QString tableName;
    QStringList keyFields;
    QList<FieldInfo> fields;
    QList<DeltaRow> rows;

    bool isEmpty() const { return rows.isEmpty(); }
};

// One delta row the server could not apply, with the message for the reconcile step.
struct ApplyError {
    int row = -1; // index into Delta::rows
    TUpdateKind kind = TUpdateKind::ukModify;
    QString message;            // the text the user sees
    QString engineMessage;      // the database engine's own text
    QVariantList currentValues; // the row as it now stands on the server, when found

    bool operator==(const ApplyError&) const = default;
};

// The answer to an apply: the whole delta went in (errors empty) or, when any row
// failed, nothing was written and every failing row is listed.
struct ApplyResult {
    int errorCount = 0;
    QList<ApplyError> errors;
    bool ok() const { return errorCount == 0; }
};

} // namespace tarvik
