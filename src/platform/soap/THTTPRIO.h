#pragma once

#include "platform/soap/HttpTransport.h"
#include "platform/soap/SoapTypes.h"
#include "platform/soap/SoapWriter.h"
#include "platform/soap/XmlElement.h"

#include <QSet>
#include <QString>
#include <memory>
#include <vector>

namespace tarvik::soap {

// The parsed reply of a call: the envelope, and the element inside its Body.
struct SoapReply {
    std::unique_ptr<XmlElement> envelope;
    XmlElement* body = nullptr; // null when the Body is empty
};

// SOAP 1.1 document/literal client bound to an endpoint URL, or to a WSDL document with a
// service and port whose address is read at the first call.
class THTTPRIO {
public:
    // Without a transport the proxy uses libcurl.
    explicit THTTPRIO(std::shared_ptr<HttpTransport> transport = nullptr);

    const QString& url() const { return m_url; }
    // Binds the proxy to an endpoint; this forgets any WSDL location.
    void setUrl(const QString& url);
    const QString& wsdlLocation() const { return m_wsdlLocation; }
    void setWsdlLocation(const QString& location);
    const QString& service() const { return m_service; }
    void setService(const QString& service) { m_service = service; }
    const QString& port() const { return m_port; }
    void setPort(const QString& port) { m_port = port; }
    const CallOptions& options() const { return m_options; }
    void setOptions(const CallOptions& options) { m_options = options; }

    // Sends the header with the next call only. The header is not copied: it must outlive
    // that call.
    void sendHeader(const TSOAPHeader& header);

    struct Call {
        QString soapAction;
        BodyWriter body;
        // Reply elements whose base64 text is decoded as it arrives.
        QSet<QString> binaryElements;
    };
    // Throws ESoapFault, ETransportError or ESoapReplyError.
    SoapReply invoke(const Call& call);

    // The endpoint the next call goes to, reading the WSDL if need be.
    QString endpoint();

private:
    std::shared_ptr<HttpTransport> m_transport;
    QString m_url;
    QString m_wsdlLocation;
    QString m_service;
    QString m_port;
    QString m_wsdlEndpoint;
    CallOptions m_options;
    std::vector<const TSOAPHeader*> m_headers;
};

// The message of the exception being handled; for catch (...) blocks of the boundaries that
// turn every failure into an error result.
QString currentExceptionMessage();

// A proxy bound to a service the way the service interfaces' factories bind it: an
// empty address takes the settings' default endpoint (or WSDL document, with
// useWsdl); without a proxy a new one is made from the settings' transport and
// call options.
std::shared_ptr<THTTPRIO> bindService(bool useWsdl, QString address, std::shared_ptr<THTTPRIO> rio,
                                      const QString& endpointUrl, const QString& wsdlUrl,
                                      std::shared_ptr<HttpTransport> transport,
                                      const CallOptions& call, const QString& service,
                                      const QString& port);

template <typename Settings>
std::shared_ptr<THTTPRIO> bindService(bool useWsdl, const QString& address,
                                      std::shared_ptr<THTTPRIO> rio, const Settings& settings,
                                      const QString& service, const QString& port) {
    return bindService(useWsdl, address, std::move(rio), settings.endpointUrl, settings.wsdlUrl,
                       settings.transport, settings.call, service, port);
}

} // namespace tarvik::soap
