#pragma once

#include "platform/soap/HttpTransport.h"
#include "platform/soap/ServiceContract.h"
#include "platform/soap/SoapTypes.h"
#include "platform/soap/THTTPRIO.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tarvik {

using TByteDynArray = QByteArray;

inline const QString kHTTPRIONamespace = QStringLiteral("Norvexa.HTTPRIO.Documentation");
inline const QString kHTTPRIODataContractNamespace =
    soap::kDataContractRoot + QStringLiteral("/2004/07/HTTPRIOServiceManager");
// The namespace of the document-storage service, in which every header element travels.
inline const QString kMTOMNamespace = QStringLiteral("Norvexa.MTOM.Documentation");

// Result record of the document services: CODIGO_SALIDA 0 is success; DESCRIPCION_SALIDA is
// the service's message or the payload of a successful operation.
class T_SALIDA2 {
public:
    soap::Specified<int> CODIGO_SALIDA;
    soap::Specified<QString> DESCRIPCION_SALIDA;

    // A missing child keeps its initial value; a nil description reads as empty.
    static T_SALIDA2 fromXml(const soap::XmlElement& element);
    // Writes the specified fields as children in the given namespace.
    void writeFields(QXmlStreamWriter& writer, const QString& ns) const;
};

class T_SALIDA : public T_SALIDA2 {
public:
    T_SALIDA() = default;
    explicit T_SALIDA(const T_SALIDA2& other) : T_SALIDA2(other) {}
};

// The document-integration service. Inputs of most operations travel in SOAP headers handed
// over with sendHeader() just before the call. Operations throw on failure.
class IHTTPRIOServiceManager {
public:
    virtual ~IHTTPRIOServiceManager() = default;

    virtual void sendHeader(const soap::TSOAPHeader& header) = 0;

    virtual T_SALIDA2 DeleteFileByKey() = 0;
    virtual T_SALIDA2 GetFileNameByKey() = 0;
    virtual TByteDynArray GetFileUploadByKey() = 0;
    virtual T_SALIDA2 LoadInSGDServerWithSerial(const TByteDynArray& P_ObjectFileSOAP) = 0;
    virtual T_SALIDA2 LoadInIntegrationServer(const TByteDynArray& P_ObjectFileSOAP) = 0;
    virtual T_SALIDA2 GetInfoSerialToUploadFile() = 0;
    virtual int GetInterfaceInstalledOnServer() = 0;
    virtual T_SALIDA2 GetURLDocumentViewerOnServer() = 0;
    virtual T_SALIDA2 IsServiceOnline() = 0;
    virtual T_SALIDA2 ViewListSerialsBySerie() = 0;
    virtual T_SALIDA2 ViewListSerialsByDependency() = 0;
    virtual T_SALIDA2 GetInfoDocumentBySerie() = 0;
    virtual T_SALIDA2 GetInfoExpedienteBySerie() = 0;
};

// Where the document-integration service is and how long a call may take.
struct HTTPRIOServiceSettings {
    QString endpointUrl = QStringLiteral("http://localhost:52057/SHTTPRIOServiceManager.svc");
    QString wsdlUrl = QStringLiteral("http://localhost:52057/SHTTPRIOServiceManager.svc?wsdl");
    soap::CallOptions call;
    std::shared_ptr<soap::HttpTransport> transport; // null: libcurl
};

inline const QString kHTTPRIOService = QStringLiteral("SHTTPRIOServiceManager");
inline const QString kHTTPRIOPort = QStringLiteral("BasicHttpBinding_IHTTPRIOServiceManager");

// The contract of IHTTPRIOServiceManager: the operations in their order with their result
// elements, the record T_SALIDA, and the header elements each operation reads (those of
// T_KEY_HEADER, T_KEY_ZELNA, T_KEY_SEARCH_ZELNA and T_ZELNA_SERIAL). The proxy calls by it
// and the development service publishes its WSDL from it.
const soap::ServiceContract& HTTPRIOServiceContract();

// A proxy bound to one endpoint (or WSDL document, with UseWSDL). An empty address takes the
// default of the settings. Without HTTPRIO a new proxy is made from the settings; the result
// keeps the proxy alive.
std::shared_ptr<IHTTPRIOServiceManager>
GetIHTTPRIOServiceManager(bool UseWSDL = false, const QString& Addr = {},
                          std::shared_ptr<soap::THTTPRIO> HTTPRIO = {},
                          const HTTPRIOServiceSettings& settings = {});

} // namespace tarvik
