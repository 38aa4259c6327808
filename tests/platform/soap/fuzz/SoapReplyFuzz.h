#pragma once

#include <QByteArrayView>
#include <QString>

namespace tarvik::soap {

// Reads arbitrary bytes as the reply to a call, the way THTTPRIO reads one off the wire: once
// in a single chunk and again cut into small chunks, and once more behind an HTTP error
// status. The documented failures (ESoapFault, ESoapReplyError, ETransportError) are
// expected; any other exception leaves this function. Returns what the readings disagreed
// on, or an empty text: a reply must read the same however the network cuts it.
QString readUntrustedReply(QByteArrayView reply);

// One reading: "ok" and the element tree, "fault", "reply error" or "transport error" and
// the message. A cut seed other than 0 cuts the reply into chunks of 1 to 9 bytes.
QString readReply(QByteArrayView reply, int status, quint32 cutSeed);

} // namespace tarvik::soap
