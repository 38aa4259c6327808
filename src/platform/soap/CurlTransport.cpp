/*
 * Runs one HTTP or HTTPS exchange on a fresh libcurl handle and blocks until it ends. send() keeps
 * an Exchange on its stack and gives its address to three callbacks: onBody passes the reply to
 * the sink, onProgress watches for stalls and onHeader picks up the reason phrase. A callback can
 * end the transfer just by its return value, so it first leaves the cause in the Exchange. send()
 * looks at those marks before libcurl's own result code and turns them into a status or an
 * exception.
 */
#include "platform/soap/CurlTransport.h"

#include "platform/curl/CurlHandles.h"

#include <curl/curl.h>

#include <QElapsedTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace tarvik::soap {

namespace {

// What send() shares with the callbacks during one transfer. libcurl holds it as a bare void
// pointer, so it has to stay in place while curl_easy_perform runs.
struct Exchange {
    const HttpTransport::BodySink* sink = nullptr;
    std::exception_ptr failure;
    QString reason;
    qint64 received = 0;
    qint64 maxReplyBytes = 0;
    bool stopped = false;
    bool tooLong = false;
    // Stall detection: when bytes last moved in either direction.
    qint64 stallMs = 0;
    // No byte total is negative, so the first onProgress call counts as movement and restarts the
    // clock even when nothing has moved yet.
    curl_off_t moved = -1;
    QElapsedTimer sinceMoved;
    bool stalled = false;
    char error[CURL_ERROR_SIZE] = {};
};

// Exceptions must not cross libcurl's C frames: keep the first one and stop the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t length = size * count;
    exchange->received += qint64(length);
    // The piece that crosses the limit is dropped before the sink sees it: with a limit of 1000
    // and 900 bytes received, 200 more make 1100 and end the transfer, while exactly 1000 passes.
    // Zero means no limit.
    if (exchange->maxReplyBytes > 0 && exchange->received > exchange->maxReplyBytes) {
        exchange->tooLong = true;
        // A return value other than length makes libcurl break off with a write error.
        return 0;
    }
    try {
        (*exchange->sink)(QByteArrayView(data, static_cast<qsizetype>(length)));
    } catch (const HttpTransport::StopReply&) {
        // This is a planned end, not a failure. The handler has to come before the catch-all,
        // which would store StopReply as an error.
        exchange->stopped = true;
        return 0;
    } catch (...) {
        exchange->failure = std::current_exception();
        return 0;
    }
    return length;
}

// libcurl calls this at least once a second, also while nothing arrives.
int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* exchange = static_cast<Exchange*>(user);
    // Both directions are added up, so a slow upload also counts as life. With stallMs at 30000
    // and the last byte at second 10, the first call from second 40 on gives up. Time spent
    // connecting counts too, as no bytes move then.
    if (downloaded + uploaded != exchange->moved) {
        exchange->moved = downloaded + uploaded;
        exchange->sinceMoved.start();
        return 0;
    }
    if (exchange->stallMs > 0 && exchange->sinceMoved.elapsed() >= exchange->stallMs) {
        exchange->stalled = true;
        // A nonzero result makes libcurl abort the transfer.
        return 1;
    }
    return 0;
}

// Keeps the reason phrase of the last status line (after a 100 Continue comes the real one).
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t length = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.1 404 Not Found" has its spaces at 8 and 12, which leaves "Not Found". "HTTP/2
        // 200" has no second space once trimmed, so the reason becomes empty.
        const qsizetype afterVersion = line.indexOf(' ');
        const qsizetype afterCode = afterVersion < 0 ? -1 : line.indexOf(' ', afterVersion + 1);
        exchange->reason = afterCode < 0 ? QString() : QString::fromLatin1(line.mid(afterCode + 1));
    }
    return length;
}

// Every option is checked: a transfer without its limits or checks must not start.
template <typename Value>
void setOption(CURL* handle, CURLoption option, Value value) {
    // curl_easy_setopt is variadic and converts nothing, so Value must be the exact type the
    // option expects: long, curl_off_t or a pointer. Hence the 1L literals and the casts in
    // send().
    const CURLcode code = curl_easy_setopt(handle, option, value);
    if (code != CURLE_OK) {
        throw ETransportError(
            QStringLiteral("No se pudo configurar el cliente HTTP (opción %1): %2")
                .arg(int(option))
                .arg(QString::fromUtf8(curl_easy_strerror(code))));
    }
}

} // namespace

// An HTTP error code such as 500 is returned, not thrown, and its body goes to the sink like any
// other.
HttpStatus CurlTransport::send(const HttpRequest& request, const BodySink& sink) {
    ensureCurlGlobalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        throw ETransportError(QStringLiteral("No se pudo iniciar el cliente HTTP"));
    }
    CURL* h = curl.get();
    const QByteArray url = request.url.toUtf8();
    const CallOptions& options = request.options;
    Exchange exchange;
    exchange.sink = &sink;
    exchange.maxReplyBytes = options.maxReplyBytes;
    exchange.stallMs = options.stallTimeoutMs;
    exchange.sinceMoved.start();

    setOption(h, CURLOPT_URL, url.constData());
    setOption(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    setOption(h, CURLOPT_NOSIGNAL, 1L);
    setOption(h, CURLOPT_FOLLOWLOCATION, 0L);
    setOption(h, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(h, CURLOPT_SSL_VERIFYHOST, 2L);
    setOption(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    // Zero means no overall limit. A negative value is raised to it, since libcurl refuses
    // negative timeouts and setOption would throw.
    setOption(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0, options.totalTimeoutMs)));
    // A stall, not the length of a healthy download, ends the transfer.
    setOption(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    setOption(h, CURLOPT_XFERINFODATA, &exchange);
    // Progress reports are off by default; without this line onProgress would not run and stalls
    // would go unnoticed.
    setOption(h, CURLOPT_NOPROGRESS, 0L);
    if (options.maxReplyBytes > 0) {
        // Refuses a reply by its declared length before the body is read. The count in onBody
        // covers replies that declare none.
        setOption(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxReplyBytes));
    }
    setOption(h, CURLOPT_WRITEFUNCTION, &onBody);
    setOption(h, CURLOPT_WRITEDATA, &exchange);
    setOption(h, CURLOPT_HEADERFUNCTION, &onHeader);
    setOption(h, CURLOPT_HEADERDATA, &exchange);
    setOption(h, CURLOPT_ERRORBUFFER, exchange.error);
    if (!m_caFile.isEmpty()) {
        setOption(h, CURLOPT_CAINFO, m_caFile.constData());
    }

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto addHeader = [&headers](const QByteArray& header) {
        curl_slist* grown = curl_slist_append(headers.get(), header.constData());
        if (!grown) {
            throw ETransportError(QStringLiteral("No se pudo preparar la petición HTTP"));
        }
        // Appending to a list that has entries returns the same head. Ownership is let go first
        // because reset() would otherwise free the very list it is about to hold.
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
        setOption(h, CURLOPT_POST, 1L);
        // libcurl does not copy the body, so request.body must stay unchanged until the transfer
        // ends. The explicit size lets it contain zero bytes.
        setOption(h, CURLOPT_POSTFIELDS, request.body.constData());
        setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        setOption(h, CURLOPT_HTTPGET, 1L);
    }
    setOption(h, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode code = curl_easy_perform(h);
    // The marks come before the result code because an abort by a callback shows up there as a
    // general write or callback error. Checked later, a sink's own exception would be lost behind
    // a communication error.
    if (exchange.failure) {
        std::rethrow_exception(exchange.failure);
    }
    if (exchange.tooLong || code == CURLE_FILESIZE_EXCEEDED) {
        throw ETransportError(
            QStringLiteral("La respuesta de %1 supera el tamaño máximo de %2 bytes")
                .arg(request.url)
                .arg(options.maxReplyBytes));
    }
    if (exchange.stalled) {
        throw ETransportError(QStringLiteral("Error de comunicación con %1: no llegaron datos en "
                                             "%2 s")
                                  .arg(request.url)
                                  .arg(double(options.stallTimeoutMs) / 1000.0));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // A stopped download leaves code at an error value, so this return has to precede the check
    // below.
    if (exchange.stopped) {
        return HttpStatus{static_cast<int>(status), exchange.reason, true};
    }
    if (code != CURLE_OK) {
        QString message = QString::fromUtf8(curl_easy_strerror(code));
        // For a refused certificate the detail says why (host name, unknown authority).
        if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR) {
            const QString detail = QString::fromUtf8(exchange.error).trimmed();
            if (!detail.isEmpty()) {
                message += QStringLiteral(" (%1)").arg(detail);
            }
        }
        throw ETransportError(
            QStringLiteral("Error de comunicación con %1: %2").arg(request.url, message));
    }
    return HttpStatus{static_cast<int>(status), exchange.reason, false};
}

} // namespace tarvik::soap
