#pragma once

#include "platform/soap/HttpTransport.h"

#include <QByteArray>
#include <QString>

namespace tarvik::soap {

// HTTP and HTTPS on libcurl. HTTPS always verifies the peer's certificate and host name;
// redirects are not followed; other protocols are refused.
class CurlTransport : public HttpTransport {
public:
    // Without a CA file the system's trusted certificates are used; with one, only the
    // authorities in that file (PEM) are trusted.
    explicit CurlTransport(const QString& caFile = {}) : m_caFile(caFile.toLocal8Bit()) {}

    HttpStatus send(const HttpRequest& request, const BodySink& sink) override;

private:
    QByteArray m_caFile;
};

} // namespace tarvik::soap
