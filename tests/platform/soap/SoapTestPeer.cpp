/*
 * Runs the loopback servers that the SOAP tests call, and builds and normalises the XML they
 * compare. The two HTTP peers each keep an httplib server and its listening thread in an Impl; the
 * constructor binds a port chosen by the system and returns once the loop runs, and the destructor
 * stops the server and then joins. Handlers run on the server's threads while the test uses the
 * peer from its own, so ScriptedPeer shares its state under a mutex and StreamingPeer through
 * atomics and a script that stays fixed. SilentPeer and unreachableUrl use plain sockets for the
 * cases where no HTTP answer may come.
 */
#include "SoapTestPeer.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvik::soaptest {

struct ScriptedPeer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards the fields below it, which the handler and the test both use. The port needs no lock:
    // it is written before the thread starts.
    mutable std::mutex mutex;
    int status = 200;
    QByteArray body;
    std::string contentType;
    QByteArray lastBody;
    QByteArray lastAction;
    QByteArray lastContentType;
};

ScriptedPeer::ScriptedPeer() : m_impl(std::make_unique<Impl>()) {
    // The handler keeps this raw pointer. It stays valid because the server holding the handler
    // lives inside the same Impl.
    Impl* d = m_impl.get();
    auto handler = [d](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        // The request is recorded before the reply goes out, so a test whose call has returned
        // finds that request's values here.
        d->lastBody = QByteArray::fromStdString(req.body);
        d->lastAction = QByteArray::fromStdString(req.get_header_value("SOAPAction"));
        d->lastContentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        res.status = d->status;
        res.set_content(d->body.toStdString(), d->contentType.c_str());
    };
    d->server.Post("/svc", handler);
    d->server.Get("/svc", handler);
    // Binding here and not on the thread makes the port known before url() can be asked for it.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([d] { d->server.listen_after_bind(); });
    // stop() only reaches a server whose loop has begun.
    while (!d->server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ScriptedPeer::~ScriptedPeer() {
    // The stop makes listen_after_bind return; without it the join would wait forever.
    m_impl->server.stop();
    m_impl->thread.join();
}

QString ScriptedPeer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/svc").arg(m_impl->port);
}

// The reply stays in place until the next call of answer, so several requests in a row receive the
// same one.
void ScriptedPeer::answer(int status, QByteArray body, std::string contentType) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->status = status;
    m_impl->body = std::move(body);
    m_impl->contentType = std::move(contentType);
}

QByteArray ScriptedPeer::lastBody() const {
    std::lock_guard lock(m_impl->mutex);
    // The copy is made while the lock is still held. It is empty until a first request has come.
    return m_impl->lastBody;
}

QByteArray ScriptedPeer::lastSoapAction() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lastAction;
}

QByteArray ScriptedPeer::lastContentType() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lastContentType;
}

struct StreamingPeer::Impl {
    Script script;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Written by the server's thread while the test reads it through sentBytes.
    std::atomic<qint64> sent{0};
    std::atomic<bool> stopping{false};

    // Also the Content-Length announced when withLength is set, so it must match what piece() can
    // deliver.
    qint64 total() const {
        return script.prefix.size() + script.fillerBytes + script.suffix.size();
    }
    // The bytes of the reply from `offset`, at most `length`.
    std::string piece(qint64 offset, qint64 length) const {
        std::string out;
        // The last piece is cut at the end of the reply, and an offset at or past the end gives an
        // empty string.
        const qint64 end = std::min(total(), offset + length);
        for (qint64 at = offset; at < end; ++at) {
            if (at < script.prefix.size()) {
                out.push_back(script.prefix[at]);
            } else if (at < script.prefix.size() + script.fillerBytes) {
                // The position is counted from the start of the filler, not of the piece, so the
                // pattern runs on across pieces. With a prefix of 10 bytes and the filler QUJD,
                // byte 15 is index 5 % 4 = 1, a U. The filler must not be empty when fillerBytes
                // is above zero.
                out.push_back(script.filler[(at - script.prefix.size()) % script.filler.size()]);
            } else {
                out.push_back(script.suffix[at - script.prefix.size() - script.fillerBytes]);
            }
        }
        return out;
    }
    // Waits as scripted before the piece at `offset`; false when the server is stopping.
    bool wait(qint64 offset) {
        // The default of -1 means no stall, and 0 would stall before the first byte.
        if (script.stallAfter >= 0 && offset >= script.stallAfter) {
            while (!stopping) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // False makes the content provider fail, so httplib gives up the reply instead of
            // asking for more.
            return false;
        }
        if (script.pauseMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(script.pauseMs));
        }
        // Read after the pause, so a stop requested during it still prevents the next write.
        return !stopping;
    }
    bool write(httplib::DataSink& sink, qint64 offset) {
        qint64 length = script.pieceBytes;
        // Ends the piece exactly at the stall point. With 64 KiB pieces and a stall after 102400
        // bytes, the second piece shrinks to 36864; uncut, it would run on to 131072.
        if (script.stallAfter > offset) {
            length = std::min(length, script.stallAfter - offset);
        }
        const std::string bytes = piece(offset, length);
        // The write fails once the client has dropped the connection. Such a piece is not added to
        // sent, and the false ends the reply.
        if (!sink.write(bytes.data(), bytes.size())) {
            return false;
        }
        sent += qint64(bytes.size());
        return true;
    }
};

StreamingPeer::StreamingPeer(Script script) : m_impl(std::make_unique<Impl>()) {
    Impl* d = m_impl.get();
    d->script = std::move(script);
    // A connection the client dropped is let go soon, so the peer stops quickly.
    d->server.set_keep_alive_timeout(1);
    d->server.set_read_timeout(1, 0);
    d->server.Post("/svc", [d](const httplib::Request&, httplib::Response& res) {
        if (d->script.withLength) {
            // httplib calls the provider again with a growing offset until the announced length is
            // written. The unnamed argument, the length still wanted, is not needed because
            // piece() stops at the end by itself.
            res.set_content_provider(size_t(d->total()), "text/xml; charset=utf-8",
                                     [d](size_t offset, size_t, httplib::DataSink& sink) {
                                         return d->wait(qint64(offset)) &&
                                                d->write(sink, qint64(offset));
                                     });
        } else {
            res.set_chunked_content_provider(
                "text/xml; charset=utf-8", [d](size_t offset, httplib::DataSink& sink) {
                    // Without an announced length the provider has to say when the reply is over;
                    // done() writes the closing chunk.
                    if (qint64(offset) >= d->total()) {
                        sink.done();
                        return true;
                    }
                    return d->wait(qint64(offset)) && d->write(sink, qint64(offset));
                });
        }
    });
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([d] { d->server.listen_after_bind(); });
    while (!d->server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

StreamingPeer::~StreamingPeer() {
    // Must come before the stop: a handler stalled in wait() leaves its loop when it sees this
    // flag, and the join would otherwise wait for it without end.
    m_impl->stopping = true;
    m_impl->server.stop();
    m_impl->thread.join();
}

QString StreamingPeer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/svc").arg(m_impl->port);
}

qint64 StreamingPeer::sentBytes() const {
    return m_impl->sent;
}

qint64 StreamingPeer::totalBytes() const {
    return m_impl->total();
}

SilentPeer::SilentPeer() {
    // The socket listens but accept is never called, so a client connects and then waits.
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_socket, 8);
    // The zeroed address asked for port 0, which lets the system choose one; getsockname then
    // reads back the choice.
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
}

SilentPeer::~SilentPeer() {
    ::close(m_socket);
}

QString SilentPeer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/svc").arg(m_port);
}

QString unreachableUrl() {
    // Binding borrows a free port from the system to learn its number. The socket never listens
    // and is closed again, so connecting to the port is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return QStringLiteral("http://127.0.0.1:%1/svc").arg(ntohs(address.sin_port));
}

QString canonicalXml(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    QStringList lines;
    int depth = 0;
    QString text;
    // atEnd also turns true on a parse error, so malformed input ends the loop and is reported
    // after it.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QStringList attributes;
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                // Names are written with their namespace URI, so declarations and prefixes would
                // add nothing but differences in spelling.
                if (a.qualifiedName() == u"xmlns" || a.prefix() == u"xmlns") {
                    continue;
                }
                attributes
                    << QStringLiteral("{%1}%2=%3").arg(a.namespaceUri(), a.name(), a.value());
            }
            // XML gives attribute order no meaning, so sorting keeps it from failing a comparison.
            std::sort(attributes.begin(), attributes.end());
            // The indent carries the nesting: a sibling and a child with the same name give
            // different lines. An element A in urn:h at depth 2 with the text 1 ends up as four
            // spaces and {urn:h}A = 1.
            lines << QString(depth * 2, u' ') +
                         QStringLiteral("{%1}%2").arg(reader.namespaceUri(), reader.name()) +
                         (attributes.isEmpty() ? QString() : u' ' + attributes.join(u' '));
            ++depth;
            text.clear();
            break;
        }
        case QXmlStreamReader::Characters:
            // Whitespace between tags is dropped, so an indented document equals one on a single
            // line.
            if (!reader.isWhitespace()) {
                text += reader.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (!text.isEmpty()) {
                // The last line is this element's own as long as it has no children. The function
                // therefore expects elements to hold either text or child elements, not both.
                lines.last() += QStringLiteral(" = ") + text;
                text.clear();
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        // Returned as the result, so a comparison with a well-formed document fails and shows the
        // reason.
        return QStringLiteral("XML error: ") + reader.errorString();
    }
    return lines.join(u'\n');
}

// The body is inserted as it stands, without escaping, which lets tests pass broken content. It
// may use the prefixes s and i, declared here, as the Fault cases do with s.
QByteArray envelope(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>" +
           body + "</s:Body></s:Envelope>";
}

} // namespace tarvik::soaptest
