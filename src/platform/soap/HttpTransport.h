#pragma once

#include "platform/soap/SoapTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace tarvik::soap {

struct HttpRequest {
    QString url;
    bool post = true;
    QByteArray contentType;
    QByteArray soapAction;
    QByteArray body;
    CallOptions options;
};

struct HttpStatus {
    int code = 0;
    QString reason;
    bool stopped = false; // the sink stopped the download early
};

// One synchronous HTTP exchange. The reply body is handed to the sink piece by piece as it
// arrives, so a large document never has to sit in memory as raw text. A sink that has seen
// enough throws StopReply: the download ends there and send() returns the status. Any other
// exception thrown by the sink ends the exchange and reaches the caller of send(). A reply
// longer than the options' maxReplyBytes is stopped by the transport itself.
class HttpTransport {
public:
    using BodySink = std::function<void(QByteArrayView)>;
    struct StopReply {};

    virtual ~HttpTransport() = default;
    // Throws ETransportError when the peer cannot be reached or the exchange breaks off.
    virtual HttpStatus send(const HttpRequest& request, const BodySink& sink) = 0;
};

} // namespace tarvik::soap
