#pragma once

#include "WireFormat.h"

#include "platform/db/DataPacket.h"
#include "platform/db/IAppServer.h"

#include <exception>

namespace tarvik::appserver::net {

// The conversation on one connection. The client opens with a hello frame
// [kProtocolName, version]; the server answers [Ok, version] or a protocol fault.
// Then every request frame is [Op, arguments...] and gets one reply frame
// [Status, results...], except that an Ok answer to GetRecords is followed by row
// frames until the announced row count has arrived. A protocol fault is the last
// frame before the server closes the connection.
inline constexpr char kProtocolName[] = "TARVIK-AS";
inline constexpr int kProtocolVersion = 1;
inline constexpr quint16 kDefaultPort = 7411;

enum class Op : int { GetRecords = 1, ApplyUpdates = 2, GetProviderNames = 3, Invoke = 4 };

enum class Status : int {
    Ok = 0,
    ServerFault = 1,   // [message, engine message, statement]: an EServerError
    Failure = 2,       // [kind, message]: any other exception the server raised
    ProtocolFault = 3, // [message]: the connection is closed after this frame
};

void writeParams(WireWriter& w, const ParamList& params);
ParamList readParams(WireReader& r);

void writeFields(WireWriter& w, const QList<FieldInfo>& fields);
QList<FieldInfo> readFields(WireReader& r);

void writeDelta(WireWriter& w, const Delta& delta);
Delta readDelta(WireReader& r);

void writeApplyResult(WireWriter& w, const ApplyResult& result);
ApplyResult readApplyResult(WireReader& r);

void writeList(WireWriter& w, const QVariantList& values);
QVariantList readList(WireReader& r);

// The Ok reply to GetRecords: everything but the rows.
void writePacketHeader(WireWriter& w, const DataPacket& packet);
DataPacket readPacketHeader(WireReader& r, qsizetype& rowCount);

// One row frame payload from row `first` on, about a megabyte of rows (at least one
// row); `count` receives how many went in.
QByteArray encodeRowChunk(const RowStore& rows, qsizetype first, qsizetype& count);
// Appends the rows of a row frame; at most maxRows of them may arrive. Returns how
// many arrived.
qsizetype readRowChunk(WireReader& r, RowStore& rows, qsizetype maxRows);

// The reply frame for an exception the server raised, so that the client raises the
// same class with the same texts.
QByteArray encodeFailure(const std::exception& error);
[[noreturn]] void throwFailure(Status status, WireReader& r);

QByteArray encodeProtocolFault(const QString& message);

} // namespace tarvik::appserver::net
