/*
 * Translates the messages of the application server protocol to and from the wire, through
 * WireWriter and WireReader. Writers and readers come in pairs that must agree on the order and
 * number of elements, since the payload carries no field names. Readers check counts and ranges
 * and report a violation as EProtocolError. Most do not check for the end of the payload, because
 * they may be nested in a larger message; the caller does that. Server exceptions are turned into
 * a reply by encodeFailure and raised again on the other side by throwFailure.
 */
#include "Protocol.h"

#include <QStringList>

namespace tarvik::appserver::net {

namespace {
// Row frames stop growing once they reach this size. It is a threshold checked between rows, not a
// hard limit, so the last row may carry a frame past it.
constexpr qsizetype kChunkTargetBytes = 1024 * 1024;

// These numbers travel in the Failure reply, so both ends must give them the same meaning: a new
// kind belongs at the end, and the existing ones must keep their values.
enum class FailureKind : int { Other = 0, Abort, Database, Convert, OutOfResources, OutOfMemory };

[[noreturn]] void malformed(const QString& what) {
    throw EProtocolError(QStringLiteral("Mensaje mal formado: %1").arg(what));
}

// Rejects a record with missing or extra elements before its contents are read. A field announced
// with 5 elements where 6 are due fails here, instead of taking the first element of the next
// record as its own.
void expectCount(qsizetype actual, qsizetype expected, const char* what) {
    if (actual != expected) {
        malformed(QStringLiteral("%1 con %2 elementos en lugar de %3")
                      .arg(QLatin1String(what))
                      .arg(actual)
                      .arg(expected));
    }
}

// The range is checked on the 64-bit value, before the cast. ftBlob is the upper bound, so a type
// declared after it would be refused until this check is changed.
TFieldType readFieldType(WireReader& r) {
    const qint64 type = r.readInt();
    if (type < 0 || type > qint64(TFieldType::ftBlob)) {
        malformed(QStringLiteral("tipo de campo desconocido %1").arg(type));
    }
    return TFieldType(type);
}

// Like readFieldType, with ukDelete as the highest accepted value.
TUpdateKind readUpdateKind(WireReader& r) {
    const qint64 kind = r.readInt();
    if (kind < 0 || kind > qint64(TUpdateKind::ukDelete)) {
        malformed(QStringLiteral("tipo de cambio desconocido %1").arg(kind));
    }
    return TUpdateKind(kind);
}

// Refuses a value that does not fit instead of truncating it: 2147483648 is reported as malformed,
// where a plain cast would give a negative number.
int readInt32(WireReader& r) {
    const qint64 v = r.readInt();
    if (v < INT32_MIN || v > INT32_MAX) {
        malformed(QStringLiteral("entero fuera de rango"));
    }
    return int(v);
}

// Asks for the exact type because QVariant::toStringList also converts a single string, which
// would let a wrong element pass as a list of one.
QStringList readTextList(WireReader& r) {
    const QVariant v = r.readValue();
    if (v.metaType().id() != QMetaType::QStringList) {
        malformed(QStringLiteral("se esperaba una lista de textos"));
    }
    return v.toStringList();
}
} // namespace

void writeList(WireWriter& w, const QVariantList& values) {
    w.writeArrayHeader(values.size());
    for (const QVariant& v : values) {
        w.writeValue(v);
    }
}

QVariantList readList(WireReader& r) {
    const qsizetype count = r.readArrayHeader();
    QVariantList values;
    values.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        values.append(r.readValue());
    }
    return values;
}

void writeParams(WireWriter& w, const ParamList& params) {
    w.writeArrayHeader(params.size());
    for (const ParamValue& p : params) {
        w.writeArrayHeader(3);
        w.writeText(p.name);
        w.writeInt(int(p.type));
        w.writeValue(p.value);
    }
}

// Each parameter is an array [name, type, value] in the order writeParams uses. Nothing is checked
// after the last one, so the caller decides what may follow.
ParamList readParams(WireReader& r) {
    const qsizetype count = r.readArrayHeader();
    ParamList params;
    params.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        expectCount(r.readArrayHeader(), 3, "parámetro");
        ParamValue p;
        p.name = r.readText();
        p.type = readFieldType(r);
        p.value = r.readValue();
        params.append(std::move(p));
    }
    return params;
}

void writeFields(WireWriter& w, const QList<FieldInfo>& fields) {
    w.writeArrayHeader(fields.size());
    for (const FieldInfo& f : fields) {
        w.writeArrayHeader(6);
        w.writeText(f.name);
        w.writeInt(int(f.type));
        w.writeInt(f.size);
        w.writeValue(f.required);
        w.writeValue(f.readOnly);
        w.writeInt(f.providerFlags);
    }
}

QList<FieldInfo> readFields(WireReader& r) {
    const qsizetype count = r.readArrayHeader();
    QList<FieldInfo> fields;
    fields.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        expectCount(r.readArrayHeader(), 6, "campo");
        FieldInfo f;
        f.name = r.readText();
        f.type = readFieldType(r);
        f.size = readInt32(r);
        f.required = r.readBool();
        f.readOnly = r.readBool();
        // The flags are stored in a quint8, so they are checked first: 256 would otherwise become
        // 0 and silently drop them all.
        const qint64 flags = r.readInt();
        if (flags < 0 || flags > 0xff) {
            malformed(QStringLiteral("indicadores de campo fuera de rango"));
        }
        f.providerFlags = quint8(flags);
        fields.append(std::move(f));
    }
    return fields;
}

// Layout: [table, key fields, fields, rows], each row being [kind, old values, new values, changed
// flags]. Any change here needs the same change in readDelta, including the two counts of 4.
void writeDelta(WireWriter& w, const Delta& delta) {
    w.writeArrayHeader(4);
    w.writeText(delta.tableName);
    w.writeValue(QVariant(delta.keyFields));
    writeFields(w, delta.fields);
    w.writeArrayHeader(delta.rows.size());
    for (const DeltaRow& row : delta.rows) {
        w.writeArrayHeader(4);
        w.writeInt(int(row.kind));
        writeList(w, row.oldValues);
        writeList(w, row.newValues);
        w.writeArrayHeader(row.changed.size());
        for (const bool c : row.changed) {
            w.writeValue(c);
        }
    }
}

// Leaves the reader just after the batch without calling expectEnd, since in an ApplyUpdates
// request the error limit follows the delta.
Delta readDelta(WireReader& r) {
    expectCount(r.readArrayHeader(), 4, "lote de cambios");
    Delta delta;
    delta.tableName = r.readText();
    delta.keyFields = readTextList(r);
    delta.fields = readFields(r);
    const qsizetype count = r.readArrayHeader();
    delta.rows.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        expectCount(r.readArrayHeader(), 4, "fila de cambios");
        DeltaRow row;
        row.kind = readUpdateKind(r);
        row.oldValues = readList(r);
        row.newValues = readList(r);
        const qsizetype changed = r.readArrayHeader();
        row.changed.reserve(changed);
        for (qsizetype c = 0; c < changed; ++c) {
            row.changed.append(r.readBool());
        }
        delta.rows.append(std::move(row));
    }
    return delta;
}

// The error count is sent apart from the list of errors, and readApplyResult takes both as they
// come without comparing them. Each error carries the row's current values as a nested list.
void writeApplyResult(WireWriter& w, const ApplyResult& result) {
    w.writeArrayHeader(2);
    w.writeInt(result.errorCount);
    w.writeArrayHeader(result.errors.size());
    for (const ApplyError& e : result.errors) {
        w.writeArrayHeader(5);
        w.writeInt(e.row);
        w.writeInt(int(e.kind));
        w.writeText(e.message);
        w.writeText(e.engineMessage);
        writeList(w, e.currentValues);
    }
}

ApplyResult readApplyResult(WireReader& r) {
    expectCount(r.readArrayHeader(), 2, "resultado");
    ApplyResult result;
    result.errorCount = readInt32(r);
    const qsizetype count = r.readArrayHeader();
    result.errors.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        expectCount(r.readArrayHeader(), 5, "error de fila");
        ApplyError e;
        e.row = readInt32(r);
        e.kind = readUpdateKind(r);
        e.message = r.readText();
        e.engineMessage = r.readText();
        e.currentValues = readList(r);
        result.errors.append(std::move(e));
    }
    return result;
}

// Writes the status itself, so the array has 6 elements: the status and 5 results. The client
// passes that 5 to its call, and the two numbers must change together.
void writePacketHeader(WireWriter& w, const DataPacket& packet) {
    w.writeArrayHeader(6);
    w.writeInt(int(Status::Ok));
    writeFields(w, packet.fields);
    w.writeText(packet.tableName);
    w.writeValue(QVariant(packet.keyFields));
    // The column types of the store are sent apart from the field descriptions, because the
    // receiver builds its RowStore from them before any row arrives.
    w.writeArrayHeader(packet.rows.columnCount());
    for (const TFieldType type : packet.rows.columnTypes()) {
        w.writeInt(int(type));
    }
    // This is the total for the whole answer, not for one frame; the client keeps reading row
    // frames until it has that many.
    w.writeInt(packet.rows.rowCount());
}

// Reads what follows the status of an Ok reply to GetRecords.
DataPacket readPacketHeader(WireReader& r, qsizetype& rowCount) {
    DataPacket packet;
    packet.fields = readFields(r);
    packet.tableName = r.readText();
    packet.keyFields = readTextList(r);
    const qsizetype columns = r.readArrayHeader();
    QList<TFieldType> types;
    types.reserve(columns);
    for (qsizetype c = 0; c < columns; ++c) {
        types.append(readFieldType(r));
    }
    packet.rows = RowStore(types);
    const qint64 count = r.readInt();
    // Rows without columns make no sense, so an empty column list is accepted only with a count of
    // 0. The caller's rowCount is set after this check and keeps its old value when the header is
    // refused.
    if (count < 0 || (columns == 0 && count > 0)) {
        malformed(QStringLiteral("número de filas no válido %1").arg(count));
    }
    rowCount = qsizetype(count);
    r.expectEnd();
    return packet;
}

// Rows travel as the store's own runs, so that neither end converts each value.
QByteArray encodeRowChunk(const RowStore& rows, qsizetype first, qsizetype& count) {
    QByteArray runs;
    runs.reserve(kChunkTargetBytes + 4096);
    count = 0;
    // The size is tested before a row is added, so one row goes in however large it is. With rows
    // of 600 KiB the first two are taken (0 and 600 KiB are below the target) and the third is
    // left for the next frame. If first is already at the end, count stays 0, which readRowChunk
    // refuses, so no frame should be sent then.
    for (qsizetype row = first; row < rows.rowCount() && runs.size() < kChunkTargetBytes; ++row) {
        runs.append(rows.rowRun(row));
        ++count;
    }
    WireWriter w;
    w.writeArrayHeader(2);
    w.writeInt(count);
    w.writeBytes(runs);
    return w.take();
}

qsizetype readRowChunk(WireReader& r, RowStore& rows, qsizetype maxRows) {
    expectCount(r.readArrayHeader(), 2, "bloque de filas");
    const qint64 count = r.readInt();
    // A frame must bring at least one row, so that a caller looping until all rows have arrived
    // makes progress with each frame, and no more than are still missing. With 1500 rows left, a
    // frame of 1501 is refused before the store is touched.
    if (count <= 0 || count > maxRows || count > (qint64(1) << 24)) {
        malformed(QStringLiteral("bloque de %1 filas cuando faltan %2").arg(count).arg(maxRows));
    }
    const QByteArrayView runs = r.readBytes();
    r.expectEnd();
    // The store reports runs that do not match its columns as a conversion error. It is turned
    // into a protocol error, so that callers have a single exception to handle for a bad frame.
    try {
        rows.appendRuns(runs, qsizetype(count));
    } catch (const EConvertError& e) {
        malformed(e.message());
    }
    return qsizetype(count);
}

// EServerError is tested first and has its own status, because it carries three texts; the other
// exceptions are reduced to a kind and one message. A class not tested here arrives as a plain
// Exception.
QByteArray encodeFailure(const std::exception& error) {
    WireWriter w;
    if (const auto* server = dynamic_cast<const EServerError*>(&error)) {
        w.writeArrayHeader(4);
        w.writeInt(int(Status::ServerFault));
        w.writeText(server->error().message);
        w.writeText(server->error().engineMessage);
        w.writeText(server->error().statement);
        return w.take();
    }
    FailureKind kind = FailureKind::Other;
    if (dynamic_cast<const EAbort*>(&error) != nullptr) {
        kind = FailureKind::Abort;
    } else if (dynamic_cast<const EDatabaseError*>(&error) != nullptr) {
        kind = FailureKind::Database;
    } else if (dynamic_cast<const EConvertError*>(&error) != nullptr) {
        kind = FailureKind::Convert;
    } else if (dynamic_cast<const EOutOfResources*>(&error) != nullptr) {
        kind = FailureKind::OutOfResources;
    } else if (dynamic_cast<const EOutOfMemory*>(&error) != nullptr ||
               dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        kind = FailureKind::OutOfMemory;
    }
    // Only the program's own exceptions have a QString message; for the rest, what() is read in
    // the local 8-bit encoding.
    const auto* ours = dynamic_cast<const Exception*>(&error);
    QString message = ours != nullptr ? ours->message() : QString::fromLocal8Bit(error.what());
    // The what() of std::bad_alloc means nothing to a user, so a fixed text replaces it. An
    // EOutOfMemory keeps its own message.
    if (kind == FailureKind::OutOfMemory && ours == nullptr) {
        message = QStringLiteral("Memoria insuficiente en el servidor de aplicaciones");
    }
    w.writeArrayHeader(3);
    w.writeInt(int(Status::Failure));
    w.writeInt(int(kind));
    w.writeText(message);
    return w.take();
}

// Must be called after the array header and the status have been read. In each branch the texts
// are read and the end is checked before throwing, so a damaged failure reply surfaces as
// EProtocolError and not as a server error with partial texts.
void throwFailure(Status status, WireReader& r) {
    if (status == Status::ServerFault) {
        ServerError error;
        error.message = r.readText();
        error.engineMessage = r.readText();
        error.statement = r.readText();
        r.expectEnd();
        throw EServerError(std::move(error));
    }
    if (status == Status::ProtocolFault) {
        const QString message = r.readText();
        r.expectEnd();
        throw EProtocolError(message);
    }
    // Status::Ok also ends here: this function has no result to return, so callers must handle
    // success themselves.
    if (status != Status::Failure) {
        malformed(QStringLiteral("estado de respuesta desconocido %1").arg(int(status)));
    }
    const qint64 kind = r.readInt();
    // Read for every kind, although EAbort takes no message, because expectEnd requires the
    // payload to be consumed.
    const QString message = r.readText();
    r.expectEnd();
    switch (FailureKind(kind)) {
    case FailureKind::Abort:
        throw EAbort();
    case FailureKind::Database:
        throw EDatabaseError(message);
    case FailureKind::Convert:
        throw EConvertError(message);
    case FailureKind::OutOfResources:
        throw EOutOfResources(message);
    case FailureKind::OutOfMemory:
        throw EOutOfMemory(message);
    case FailureKind::Other:
        break;
    }
    // Reached for Other and for a kind this side does not know, so the message still gets to the
    // user.
    throw Exception(message);
}

QByteArray encodeProtocolFault(const QString& message) {
    WireWriter w;
    w.writeArrayHeader(2);
    w.writeInt(int(Status::ProtocolFault));
    w.writeText(message);
    return w.take();
}

} // namespace tarvik::appserver::net
