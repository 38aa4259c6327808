/*
 * Runs two SOAP services, each on its own loopback HTTP server and thread. A POST hands the body
 * and its SOAPAction to the service's handle(), and send() turns the answer into a response, whole
 * or in chunks; a GET returns the WSDL. The order in start() matters: ports are bound before the
 * addresses inside the WSDL are built, and the routes are in place before the threads listen.
 * stop() ends both loops and joins the threads.
 */
#include "devservices/DevServices.h"

#include "devservices/DocumentIntegrationService.h"
#include "devservices/TranslationService.h"
#include "loginterface/docservices/SHTTPRIOServiceManager.h"
#include "platform/soap/ServiceContract.h"
#include "translation/client/SQWsUlmab.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tarvik::devservices {

namespace {

const char* const kDocumentPath = "/SHTTPRIOServiceManager.svc";
// The translation service publishes its WSDL on a different path from the one that takes its
// calls; the document service uses one path for both.
const char* const kTranslationWsdlPath = "/SQWsUlmab.svc";
const char* const kTranslationPath = "/SQWsUlmab.svc/soap";
// 512 MiB, or 536,870,912 bytes, for one request body on either server.
constexpr size_t kMaxRequest = 512u * 1024u * 1024u;

void send(const SoapAnswer& answer, httplib::Response& res) {
    res.status = answer.status;
    if (!answer.produce) {
        res.set_content(answer.body.constData(), static_cast<size_t>(answer.body.size()),
                        answer.contentType.c_str());
        return;
    }
    // Copied into the provider because httplib calls it after the route handler has returned, when
    // the answer no longer exists.
    auto produce = answer.produce;
    res.set_content_provider(answer.length, answer.contentType.c_str(),
                             [produce](size_t offset, size_t, httplib::DataSink& sink) {
                                 std::string chunk;
                                 // The service chooses the chunk size. Each chunk must begin at
                                 // the given offset, and together they must make up answer.length,
                                 // which has already been announced to the client. Returning false
                                 // breaks off the response.
                                 if (!produce(offset, chunk)) {
                                     return false;
                                 }
                                 return sink.write(chunk.data(), chunk.size());
                             });
}

QByteArray bodyOf(const httplib::Request& req) {
    // Built from pointer and size, so zero bytes in the body do not cut it short.
    return QByteArray(req.body.data(), static_cast<qsizetype>(req.body.size()));
}

QString actionOf(const httplib::Request& req) {
    return QString::fromStdString(req.get_header_value("SOAPAction"));
}

int bind(httplib::Server& server, int port) {
    // Port 0 lets the system choose; the number returned is the one really bound, which the URLs
    // need.
    if (port == 0) {
        const int bound = server.bind_to_any_port("127.0.0.1");
        if (bound <= 0) {
            throw std::runtime_error("cannot bind a loopback port");
        }
        return bound;
    }
    if (!server.bind_to_port("127.0.0.1", port)) {
        throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
    }
    return port;
}

} // namespace

struct DevServices::Impl {
    DevServicesConfig config;
    // The services are declared before the servers and so destroyed after them: the route handlers
    // hold raw pointers to them.
    std::unique_ptr<DocumentIntegrationService> documents;
    std::unique_ptr<TranslationService> translation;
    httplib::Server documentServer;
    httplib::Server translationServer;
    std::thread documentThread;
    std::thread translationThread;
    int documentPort = 0;
    int translationPort = 0;
    bool running = false;
};

DevServices::DevServices(DevServicesConfig config) : m_impl(std::make_unique<Impl>()) {
    m_impl->config = std::move(config);
}

DevServices::~DevServices() {
    // Destroying a std::thread that is still joinable ends the process, so both are joined before
    // Impl goes.
    stop();
}

void DevServices::start() {
    Impl& d = *m_impl;
    if (d.running) {
        return;
    }
    d.documents = std::make_unique<DocumentIntegrationService>(d.config.documentsFolder);
    d.translation = std::make_unique<TranslationService>(d.config.dictionariesFolder);

    // Both settings must precede bind(), because httplib applies the socket options when it
    // creates the listening socket.
    for (httplib::Server* server : {&d.documentServer, &d.translationServer}) {
        server->set_payload_max_length(kMaxRequest);
        // Address reuse only: a port shared with another process would split its requests.
        server->set_socket_options([](int sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
    }
    DocumentIntegrationService* documents = d.documents.get();
    TranslationService* translation = d.translation.get();

    d.documentServer.Post(kDocumentPath,
                          [documents](const httplib::Request& req, httplib::Response& res) {
                              send(documents->handle(bodyOf(req), actionOf(req)), res);
                          });
    d.translationServer.Post(kTranslationPath,
                             [translation](const httplib::Request& req, httplib::Response& res) {
                                 send(translation->handle(bodyOf(req), actionOf(req)), res);
                             });

    // The viewer URL and both WSDLs contain the port, so they can only be built from here on: a
    // configured 0 may have become 50001. A port already taken throws here, before any thread
    // exists.
    d.documentPort = bind(d.documentServer, d.config.documentPort);
    d.translationPort = bind(d.translationServer, d.config.translationPort);
    documents->setViewerUrl(QStringLiteral("http://127.0.0.1:%1/visor").arg(d.documentPort));

    const QByteArray documentWsdl = soap::buildWsdl(HTTPRIOServiceContract(), documentUrl());
    const QByteArray translationWsdl = soap::buildWsdl(QWsUlmabContract(), translationUrl());
    auto serveWsdl = [](QByteArray wsdl) {
        // Each handler keeps its own copy of the WSDL, since the local ones end with start().
        return [wsdl](const httplib::Request& req, httplib::Response& res) {
            // Only the presence of the parameter counts, not its value; a plain GET on the path
            // gets 404.
            if (!req.has_param("wsdl")) {
                res.status = 404;
                return;
            }
            res.set_content(wsdl.constData(), static_cast<size_t>(wsdl.size()),
                            "text/xml; charset=utf-8");
        };
    };
    d.documentServer.Get(kDocumentPath, serveWsdl(documentWsdl));
    d.translationServer.Get(kTranslationWsdlPath, serveWsdl(translationWsdl));

    // The threads work on Impl, which stays at one heap address until the destructor has joined
    // them.
    d.documentThread = std::thread([&d] { d.documentServer.listen_after_bind(); });
    d.translationThread = std::thread([&d] { d.translationServer.listen_after_bind(); });
    // stop() only reaches a server whose loop has begun: wait for both loops before returning.
    while (!d.documentServer.is_running() || !d.translationServer.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    d.running = true;
}

void DevServices::stop() {
    Impl& d = *m_impl;
    if (!d.running) {
        return;
    }
    // Stopping comes before joining: listen_after_bind returns only once its server is stopped, so
    // a join made first would wait forever.
    d.documentServer.stop();
    d.translationServer.stop();
    d.documentThread.join();
    d.translationThread.join();
    d.running = false;
}

int DevServices::documentPort() const {
    // Zero until start() has bound the port; stop() leaves the last number in place. The URLs
    // follow the same rule.
    return m_impl->documentPort;
}

int DevServices::translationPort() const {
    return m_impl->translationPort;
}

QString DevServices::documentUrl() const {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(m_impl->documentPort)
        .arg(QLatin1String(kDocumentPath));
}

QString DevServices::translationUrl() const {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(m_impl->translationPort)
        .arg(QLatin1String(kTranslationPath));
}

} // namespace tarvik::devservices
