#pragma once

#include "platform/soap/HttpTransport.h"

namespace tarvik::soap {

// HTTP and HTTPS on libcurl. HTTPS always verifies the peer's certificate and host name;
// redirects are not followed; other protocols are refused.
class CurlTransport : public HttpTransport {
public:
    HttpStatus send(const HttpRequest& request, const BodySink& sink) override;
};

} // namespace tarvik::soap
