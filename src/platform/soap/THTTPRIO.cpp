/*
 * Carries out SOAP calls over an HTTP transport and turns each reply into an element tree or an
 * exception. invoke() detaches the pending headers, asks endpoint() for the address, posts the
 * envelope and parses the reply while it arrives. endpoint() may first fetch a WSDL through the
 * same transport and limits, and remembers the address it finds until the proxy is bound again.
 * Nothing here locks, so calls on one proxy must not overlap.
 */
#include "platform/soap/THTTPRIO.h"

#include "platform/soap/CurlTransport.h"

#include <exception>
#include <new>

namespace tarvik::soap {

namespace {

// Raises the fault carried by a reply, if any.
void raiseFault(const XmlElement* body) {
    // A null body stands for an empty Body. The namespace is compared too, so a service's own
    // element named Fault passes as a normal reply.
    if (!body || body->name != u"Fault" || body->namespaceUri != kEnvelopeNamespace) {
        return;
    }
    const XmlElement* code = body->child(u"faultcode");
    const XmlElement* text = body->child(u"faultstring");
    QString message = text ? text->text.trimmed() : QString();
    if (message.isEmpty()) {
        message = QStringLiteral("El servicio respondió con un error SOAP sin descripción");
    }
    throw ESoapFault(code ? code->text.trimmed() : QString(), message);
}

XmlLimits replyLimits(const CallOptions& options) {
    return {options.maxReplyBytes, options.maxElements, options.maxDecodedBytes};
}

// Feeds the reply to the reader; once the reader has failed, nothing more is downloaded.
HttpTransport::BodySink readInto(XmlTreeReader& reader) {
    // The sink holds the reader by reference and must not outlive it. Callers learn why parsing
    // stopped from finish() and errorString().
    return [&reader](QByteArrayView data) {
        reader.feed(data);
        if (reader.hasError()) {
            throw HttpTransport::StopReply{};
        }
    };
}

} // namespace

THTTPRIO::THTTPRIO(std::shared_ptr<HttpTransport> transport)
    : m_transport(transport ? std::move(transport) : std::make_shared<CurlTransport>()) {}

void THTTPRIO::setUrl(const QString& url) {
    m_url = url;
    // endpoint() looks at the WSDL location first, so m_url would be ignored if this were left
    // set.
    m_wsdlLocation.clear();
    m_wsdlEndpoint.clear();
}

void THTTPRIO::setWsdlLocation(const QString& location) {
    m_wsdlLocation = location;
    m_wsdlEndpoint.clear();
}

void THTTPRIO::sendHeader(const TSOAPHeader& header) {
    m_headers.push_back(&header);
}

QString THTTPRIO::endpoint() {
    if (m_wsdlLocation.isEmpty()) {
        return m_url;
    }
    if (!m_wsdlEndpoint.isEmpty()) {
        return m_wsdlEndpoint;
    }
    HttpRequest request;
    request.url = m_wsdlLocation;
    request.post = false;
    request.options = m_options;
    XmlTreeReader reader({}, replyLimits(m_options));
    const HttpStatus status = m_transport->send(request, readInto(reader));
    if (status.code != 200) {
        throw ETransportError(QStringLiteral("Error HTTP %1 %2 al leer el WSDL %3")
                                  .arg(status.code)
                                  .arg(status.reason, m_wsdlLocation));
    }
    const std::unique_ptr<XmlElement> wsdl = reader.finish();
    if (!wsdl) {
        // Both texts go into one arg() call: chained, a "%2F" in the location would be taken for
        // the place marker %2.
        throw ESoapReplyError(QStringLiteral("El WSDL %1 no se puede leer: %2")
                                  .arg(m_wsdlLocation, reader.errorString()));
    }
    // An empty service or port name matches any. The first matching port with a non-empty location
    // wins; one without is passed over and the search goes on, into later services too.
    for (const auto& service : wsdl->children) {
        if (service->name != u"service" ||
            (!m_service.isEmpty() && service->attribute(u"name") != m_service)) {
            continue;
        }
        for (const auto& port : service->children) {
            if (port->name != u"port" ||
                (!m_port.isEmpty() && port->attribute(u"name") != m_port)) {
                continue;
            }
            const XmlElement* address = port->child(u"address");
            if (address && !address->attribute(u"location").isEmpty()) {
                // Stored only on success, so after a failure the next call reads the WSDL again.
                m_wsdlEndpoint = address->attribute(u"location");
                return m_wsdlEndpoint;
            }
        }
    }
    throw ESoapReplyError(QStringLiteral("El WSDL %1 no declara el puerto %2 del servicio %3")
                              .arg(m_wsdlLocation, m_port, m_service));
}

SoapReply THTTPRIO::invoke(const Call& call) {
    // Headers go with this call only, whatever its outcome.
    const std::vector<const TSOAPHeader*> headers = std::move(m_headers);
    m_headers.clear();

    HttpRequest request;
    // This can throw while reading the WSDL. The headers are already detached by then, so no
    // pointer to a header that may be gone stays behind for the next call.
    request.url = endpoint();
    request.contentType = "text/xml; charset=utf-8";
    request.soapAction = call.soapAction.toUtf8();
    request.options = m_options;
    request.body = buildEnvelope(headers, call.body);

    XmlTreeReader reader(call.binaryElements, replyLimits(m_options));
    const HttpStatus status = m_transport->send(request, readInto(reader));
    request.body.clear();

    SoapReply reply;
    reply.envelope = reader.finish();
    XmlElement* envelope = reply.envelope.get();
    XmlElement* body = nullptr;
    if (envelope && envelope->name == u"Envelope" && envelope->namespaceUri == kEnvelopeNamespace) {
        for (const auto& child : envelope->children) {
            if (child->name == u"Body" && child->namespaceUri == kEnvelopeNamespace) {
                body = child.get();
                break;
            }
        }
    }
    // Checked before the HTTP status because SOAP 1.1 sends faults with status 500; the other way
    // round, the fault string would be lost behind a plain HTTP error.
    if (body) {
        raiseFault(body->firstChild());
    }
    // Comes before the XML checks, so an HTML error page with status 502 is reported as HTTP 502
    // and not as invalid XML.
    if (status.code != 200) {
        const QString reason = status.reason.trimmed();
        throw ETransportError(QStringLiteral("Error HTTP %1%2 en %3")
                                  .arg(status.code)
                                  .arg(reason.isEmpty() ? QString() : u' ' + reason, request.url));
    }
    if (!envelope && reader.limitExceeded()) {
        throw ESoapReplyError(QStringLiteral("La respuesta de %1 se rechazó: %2")
                                  .arg(request.url, reader.errorString()));
    }
    if (!envelope) {
        throw ESoapReplyError(QStringLiteral("La respuesta de %1 no es XML válido: %2")
                                  .arg(request.url, reader.errorString()));
    }
    if (!body) {
        throw ESoapReplyError(
            QStringLiteral("La respuesta de %1 no es un sobre SOAP").arg(request.url));
    }
    // Points into the tree that reply.envelope owns, so it stays valid when the reply is moved but
    // not after the envelope is released.
    reply.body = body->children.empty() ? nullptr : body->children.front().get();
    return reply;
}

QString currentExceptionMessage() {
    try {
        // Rethrows the exception being handled to sort it by type; called outside a catch block,
        // this would end the program. The handlers run from specific to general, since bad_alloc
        // is itself a std::exception.
        throw;
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Memoria insuficiente");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Error desconocido");
    }
}

std::shared_ptr<THTTPRIO> bindService(bool useWsdl, QString address, std::shared_ptr<THTTPRIO> rio,
                                      const QString& endpointUrl, const QString& wsdlUrl,
                                      std::shared_ptr<HttpTransport> transport,
                                      const CallOptions& call, const QString& service,
                                      const QString& port) {
    if (address.isEmpty()) {
        address = useWsdl ? wsdlUrl : endpointUrl;
    }
    // A proxy passed in keeps its own transport and options, and the ones given here go unused. It
    // is rebound in place, so other holders of it see the new address.
    if (!rio) {
        rio = std::make_shared<THTTPRIO>(std::move(transport));
        rio->setOptions(call);
    }
    if (useWsdl) {
        rio->setWsdlLocation(address);
        rio->setService(service);
        rio->setPort(port);
    } else {
        rio->setUrl(address);
    }
    return rio;
}

} // namespace tarvik::soap
