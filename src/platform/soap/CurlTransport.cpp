#include "platform/soap/CurlTransport.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>

namespace tarvik::soap {

namespace {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void ensureGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Exchange {
    const HttpTransport::BodySink* sink = nullptr;
    std::exception_ptr failure;
    QString reason;
};

// Exceptions must not cross libcurl's C frames: keep the first one and stop the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t length = size * count;
    try {
        (*exchange->sink)(QByteArrayView(data, static_cast<qsizetype>(length)));
    } catch (...) {
        exchange->failure = std::current_exception();
        return 0;
    }
    return length;
}

// Keeps the reason phrase of the last status line (after a 100 Continue comes the real one).
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t length = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        const qsizetype afterVersion = line.indexOf(' ');
        const qsizetype afterCode = afterVersion < 0 ? -1 : line.indexOf(' ', afterVersion + 1);
        exchange->reason = afterCode < 0 ? QString() : QString::fromLatin1(line.mid(afterCode + 1));
    }
    return length;
}

} // namespace

HttpStatus CurlTransport::send(const HttpRequest& request, const BodySink& sink) {
    ensureGlobalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        throw ETransportError(QStringLiteral("No se pudo iniciar el cliente HTTP"));
    }
    CURL* h = curl.get();
    const QByteArray url = request.url.toUtf8();
    Exchange exchange;
    exchange.sink = &sink;

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request.options.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.options.totalTimeoutMs));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto addHeader = [&headers](const QByteArray& header) {
        curl_slist* grown = curl_slist_append(headers.get(), header.constData());
        if (!grown) {
            throw ETransportError(QStringLiteral("No se pudo preparar la petición HTTP"));
        }
        static_cast<void>(headers.release());
        headers.reset(grown);
    };
    // An empty Expect stops libcurl from waiting for a 100 Continue before large bodies.
    addHeader("Expect:");
    if (!request.contentType.isEmpty()) {
        addHeader("Content-Type: " + request.contentType);
    }
    if (request.post) {
        addHeader("SOAPAction: \"" + request.soapAction + "\"");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode code = curl_easy_perform(h);
    if (exchange.failure) {
        std::rethrow_exception(exchange.failure);
    }
    if (code != CURLE_OK) {
        throw ETransportError(QStringLiteral("Error de comunicación con %1: %2")
                                  .arg(request.url, QString::fromUtf8(curl_easy_strerror(code))));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return HttpStatus{static_cast<int>(status), exchange.reason};
}

} // namespace tarvik::soap
