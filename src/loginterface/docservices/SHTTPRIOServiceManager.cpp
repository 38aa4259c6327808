/*
 * Implements the client side of the document-integration service: its contract, its result record
 * and the proxy that performs the calls. makeContract() describes operations, types and headers
 * once, and the proxy takes SOAP actions, result names and the choice of binary elements from that
 * description. A call goes from a public operation through record() or upload() to invoke(), which
 * writes the body and returns the parsed reply; resultElement() then finds the answer in it.
 * Headers must be handed to sendHeader() before the operation, since they are not among its
 * parameters. Malformed replies surface as ESoapReplyError.
 */
#include "loginterface/docservices/SHTTPRIOServiceManager.h"

#include "platform/soap/SoapWriter.h"

#include <climits>

namespace tarvik {

using soap::XmlElement;

// The two fields treat nil differently: a nil code is skipped like a missing one, while a nil
// description is assigned as an empty text.
T_SALIDA2 T_SALIDA2::fromXml(const XmlElement& element) {
    T_SALIDA2 result;
    if (const XmlElement* code = element.child(u"CODIGO_SALIDA"); code && !code->nil) {
        qint64 value = 0;
        // The number is parsed into 64 bits and then checked against the int range, so a code of
        // 3000000000 is rejected instead of wrapping to -1294967296 in the cast below.
        if (!soap::parseXsdInt(code->text, &value) || value < INT_MIN || value > INT_MAX) {
            throw soap::ESoapReplyError(
                QStringLiteral("CODIGO_SALIDA no es un número entero: %1").arg(code->text));
        }
        result.CODIGO_SALIDA = static_cast<int>(value);
    }
    if (const XmlElement* text = element.child(u"DESCRIPCION_SALIDA")) {
        result.DESCRIPCION_SALIDA = text->nil ? QString() : text->text;
    }
    return result;
}

// An unspecified field produces no element at all, which a reader can tell apart from an element
// with empty content. The code comes before the description, as in the contract type.
void T_SALIDA2::writeFields(QXmlStreamWriter& writer, const QString& ns) const {
    if (CODIGO_SALIDA.isSpecified()) {
        soap::writeTextElement(writer, QStringLiteral("CODIGO_SALIDA"),
                               soap::xsdInt(CODIGO_SALIDA.value()), ns);
    }
    if (DESCRIPCION_SALIDA.isSpecified()) {
        soap::writeTextElement(writer, QStringLiteral("DESCRIPCION_SALIDA"),
                               DESCRIPCION_SALIDA.value(), ns);
    }
}

namespace {

using soap::ContractField;
using soap::XsdType;

// Builds the whole description by value; HTTPRIOServiceContract() keeps the single copy. An
// operation added to the proxy needs an entry here as well, because invoke() looks the operation
// up by name and dereferences what it finds.
soap::ServiceContract makeContract() {
    soap::ServiceContract c;
    c.interfaceName = QStringLiteral("IHTTPRIOServiceManager");
    c.interfaceNamespace = kHTTPRIONamespace;
    // The placeholder stands for the operation name, so the action for IsServiceOnline ends in
    // /IHTTPRIOServiceManager/IsServiceOnline.
    c.soapActionPattern =
        kHTTPRIONamespace + QStringLiteral("/IHTTPRIOServiceManager/%operationName%");
    c.service = kHTTPRIOService;
    c.port = kHTTPRIOPort;
    c.headerNamespace = kMTOMNamespace;
    // RADICADO is a number in the two Zelna keys and text in the filing serial.
    const std::initializer_list<std::pair<const char*, XsdType>> headers = {
        {"EMPRESA", XsdType::Int},
        {"EMPLEADO", XsdType::Int},
        {"REGISTRO", XsdType::Int},
        {"PROGRAMA", XsdType::String},
        {"TIPOLOGIA", XsdType::Int},
        {"PID", XsdType::Int},
        {"USUARIO", XsdType::String},
        {"PASSWORD", XsdType::String},
        {"DOCUMENTO", XsdType::Double},
        {"GUID", XsdType::String},
        {"FLUJO", XsdType::Int},
        {"NOMBRE", XsdType::String},
        {"TIPO", XsdType::Int},
        {"DEPENDENCIA", XsdType::Int},
        {"SERIE", XsdType::Int},
        {"SUBSERIE", XsdType::Int},
        {"CONTINENTE", XsdType::Int},
        {"PAIS", XsdType::Int},
        {"DEPARTAMENTO", XsdType::Int},
        {"MUNICIPIO", XsdType::Int},
        {"DIRECCION", XsdType::String},
        {"TELEFONO", XsdType::String},
        {"MAIL", XsdType::String},
        {"APELLIDO", XsdType::String},
        {"TIPORADICADO", XsdType::Int},
        {"ENOMBRE", XsdType::String},
        {"ASUNTO", XsdType::String},
        {"RESPONSABLE", XsdType::Double},
        {"RADICADO", XsdType::String},
        {"CUENTA", XsdType::String},
        {"EXPEDIENTE", XsdType::String},
        {"IDENTIFICADOR", XsdType::String},
        {"IDENTIFICACION", XsdType::Double}};
    // Each header name is declared once, whichever keys use it. That is why RADICADO has to be
    // declared as text: the one declaration must fit a number as well as the serial's text.
    for (const auto& [name, type] : headers) {
        c.headerElements << ContractField{QLatin1String(name), type, {}, false, false, false};
    }

    // The record that the T_SALIDA results below refer to by name. Its fields must agree with what
    // fromXml() reads and writeFields() writes.
    soap::ContractType salida;
    salida.name = QStringLiteral("T_SALIDA");
    salida.ns = kHTTPRIODataContractNamespace;
    salida.element = QStringLiteral("T_SALIDA");
    salida.fields = {
        {QStringLiteral("CODIGO_SALIDA"), XsdType::Int, {}, true, false, false},
        {QStringLiteral("DESCRIPCION_SALIDA"), XsdType::String, {}, true, true, false}};
    c.types << salida;

    // The name lists from here on say which headers an operation reads. They hold names only; the
    // types come from the header elements declared above.
    QStringList key;
    for (const char* name : {"EMPRESA", "EMPLEADO", "REGISTRO", "PROGRAMA", "TIPOLOGIA", "PID",
                             "USUARIO", "PASSWORD"}) {
        key << QLatin1String(name);
    }
    const QStringList searchKey = {QStringLiteral("RADICADO"), QStringLiteral("EXPEDIENTE"),
                                   QStringLiteral("IDENTIFICADOR")};
    QStringList zelnaKey;
    for (const char* name :
         {"EMPRESA",      "USUARIO",     "DOCUMENTO", "GUID",        "FLUJO",      "NOMBRE",
          "TIPO",         "DEPENDENCIA", "SERIE",     "SUBSERIE",    "CONTINENTE", "PAIS",
          "DEPARTAMENTO", "MUNICIPIO",   "DIRECCION", "TELEFONO",    "MAIL",       "APELLIDO",
          "TIPORADICADO", "ENOMBRE",     "ASUNTO",    "RESPONSABLE", "RADICADO",   "CUENTA"}) {
        zelnaKey << QLatin1String(name);
    }
    QStringList serial;
    for (const char* name : {"RADICADO", "EXPEDIENTE", "IDENTIFICACION", "USUARIO", "EMPRESA",
                             "TIPO", "FLUJO", "GUID", "NOMBRE", "ASUNTO"}) {
        serial << QLatin1String(name);
    }
    // Joins two header lists without duplicates, keeping the order of the first and appending what
    // is new. For key and zelnaKey, EMPRESA and USUARIO occur in both, so 8 and 24 names give 30,
    // not 32. The first list is taken by value because it is extended and returned.
    const auto either = [](QStringList a, const QStringList& b) {
        for (const QString& name : b) {
            if (!a.contains(name)) {
                a << name;
            }
        }
        return a;
    };

    // Result templates with an empty name; op() fills the name in on its own copy. When a type
    // name such as T_SALIDA is given, it identifies the type and XsdType::String is just a filler.
    const ContractField record{{}, XsdType::String, QStringLiteral("T_SALIDA"), true, true, false};
    const ContractField bytes{{}, XsdType::Base64, {}, true, true, false};
    const ContractField file{
        QStringLiteral("P_ObjectFileSOAP"), XsdType::Base64, {}, true, true, false};
    // Appends one operation, so the order of the calls below is the order of the operations in the
    // contract.
    const auto op = [&c](const char* name, ContractField result, QList<ContractField> parameters,
                         QStringList reads) {
        // A result is named after its operation: DeleteFileByKey answers in DeleteFileByKeyResult.
        // The proxy searches the reply for the name the contract gives.
        result.name = QLatin1String(name) + QStringLiteral("Result");
        c.operations << soap::ContractOperation{
            QLatin1String(name), std::move(parameters), {result}, std::move(reads), {}};
    };
    // These operations can be addressed by either kind of key, so the contract lists the headers
    // of both. The caller sends the one it has.
    op("DeleteFileByKey", record, {}, either(key, searchKey));
    op("GetFileNameByKey", record, {}, either(key, searchKey));
    op("GetFileUploadByKey", bytes, {}, either(key, searchKey));
    op("LoadInSGDServerWithSerial", record, {file}, serial);
    op("LoadInIntegrationServer", record, {file}, either(key, zelnaKey));
    op("GetInfoSerialToUploadFile", record, {}, zelnaKey);
    op("GetInterfaceInstalledOnServer", ContractField{{}, XsdType::Int, {}, true, false, false}, {},
       key);
    // This operation and the five after it declare neither parameters nor headers, so they can be
    // called without sendHeader().
    op("GetURLDocumentViewerOnServer", record, {}, {});
    op("IsServiceOnline", record, {}, {});
    op("ViewListSerialsBySerie", record, {}, {});
    op("ViewListSerialsByDependency", record, {}, {});
    op("GetInfoDocumentBySerie", record, {}, {});
    op("GetInfoExpedienteBySerie", record, {}, {});
    return c;
}

// Stateless apart from the shared THTTPRIO, which carries the pending headers from sendHeader() to
// the next call. Interleaving two header-and-call sequences on one THTTPRIO would therefore mix
// their inputs.
class HTTPRIOServiceManagerProxy : public IHTTPRIOServiceManager {
public:
    explicit HTTPRIOServiceManagerProxy(std::shared_ptr<soap::THTTPRIO> rio)
        : m_rio(std::move(rio)) {}

    void sendHeader(const soap::TSOAPHeader& header) override { m_rio->sendHeader(header); }

    T_SALIDA2 DeleteFileByKey() override { return record(QStringLiteral("DeleteFileByKey")); }
    T_SALIDA2 GetFileNameByKey() override { return record(QStringLiteral("GetFileNameByKey")); }
    // A missing or nil result is taken as no document and gives an empty array, unlike the record
    // operations, which throw. An empty array can thus also mean a stored file of zero bytes.
    TByteDynArray GetFileUploadByKey() override {
        const QString op = QStringLiteral("GetFileUploadByKey");
        soap::SoapReply reply = invoke(op);
        XmlElement* result = resultElement(reply, op, false);
        // The decoded bytes are moved out of the reply, which is local and discarded on return, so
        // a large document is not copied again.
        return result && !result->nil ? std::move(result->binary) : TByteDynArray();
    }
    T_SALIDA2 LoadInSGDServerWithSerial(const TByteDynArray& P_ObjectFileSOAP) override {
        return upload(QStringLiteral("LoadInSGDServerWithSerial"), P_ObjectFileSOAP);
    }
    T_SALIDA2 LoadInIntegrationServer(const TByteDynArray& P_ObjectFileSOAP) override {
        return upload(QStringLiteral("LoadInIntegrationServer"), P_ObjectFileSOAP);
    }
    T_SALIDA2 GetInfoSerialToUploadFile() override {
        return record(QStringLiteral("GetInfoSerialToUploadFile"));
    }
    int GetInterfaceInstalledOnServer() override {
        const QString op = QStringLiteral("GetInterfaceInstalledOnServer");
        soap::SoapReply reply = invoke(op);
        // Asking for a required element means the pointer is not null below; otherwise
        // resultElement() has thrown.
        const XmlElement* result = resultElement(reply, op, true);
        qint64 value = 0;
        // Nil is refused along with text that is no number or does not fit an int, since there is
        // no neutral value to return: the wrapper in the client library already uses -1 for
        // failure.
        if (result->nil || !soap::parseXsdInt(result->text, &value) || value < INT_MIN ||
            value > INT_MAX) {
            throw soap::ESoapReplyError(
                QStringLiteral("%1 no es un número entero: %2").arg(resultName(op), result->text));
        }
        return static_cast<int>(value);
    }
    T_SALIDA2 GetURLDocumentViewerOnServer() override {
        return record(QStringLiteral("GetURLDocumentViewerOnServer"));
    }
    T_SALIDA2 IsServiceOnline() override { return record(QStringLiteral("IsServiceOnline")); }
    T_SALIDA2 ViewListSerialsBySerie() override {
        return record(QStringLiteral("ViewListSerialsBySerie"));
    }
    T_SALIDA2 ViewListSerialsByDependency() override {
        return record(QStringLiteral("ViewListSerialsByDependency"));
    }
    T_SALIDA2 GetInfoDocumentBySerie() override {
        return record(QStringLiteral("GetInfoDocumentBySerie"));
    }
    T_SALIDA2 GetInfoExpedienteBySerie() override {
        return record(QStringLiteral("GetInfoExpedienteBySerie"));
    }

private:
    static QString resultName(const QString& op) { return HTTPRIOServiceContract().resultName(op); }

    // Performs one request: an element named after the operation, in the service namespace, with
    // the optional parameters inside. The operation must exist in the contract.
    soap::SoapReply invoke(const QString& op, const soap::BodyWriter& parameters = {}) {
        const soap::ServiceContract& contract = HTTPRIOServiceContract();
        soap::THTTPRIO::Call call;
        call.soapAction = contract.soapAction(op);
        // Captures by reference, which holds because the call object and everything captured live
        // until m_rio->invoke() below has returned.
        call.body = [&](QXmlStreamWriter& writer) {
            soap::writeStart(writer, op, contract.interfaceNamespace);
            if (parameters) {
                parameters(writer);
            }
            writer.writeEndElement();
        };
        // The byte arrays of the reply are decoded as they arrive.
        for (const ContractField& result : contract.operation(op)->results) {
            // Only a plain Base64 result qualifies. For GetFileUploadByKey the name
            // GetFileUploadByKeyResult is entered; a T_SALIDA result has a type name and stays
            // ordinary XML. Without the entry, the binary member read by GetFileUploadByKey()
            // would not be filled.
            if (result.type == XsdType::Base64 && result.typeName.isEmpty()) {
                call.binaryElements.insert(result.name);
            }
        }
        return m_rio->invoke(call);
    }

    // The result element inside the reply's wrapper; a missing one is an error only where
    // the caller needs it.
    static XmlElement* resultElement(soap::SoapReply& reply, const QString& op, bool required) {
        XmlElement* result = nullptr;
        // A reply without a body is treated like one without the result element, so the optional
        // case needs no separate check by the caller. The pointer returned leads into the reply's
        // tree, so callers keep the reply in a local variable while using it.
        if (reply.body) {
            for (const auto& child : reply.body->children) {
                if (child->name == resultName(op)) {
                    result = child.get();
                    break;
                }
            }
        }
        if (!result && required) {
            throw soap::ESoapReplyError(QStringLiteral("La respuesta de %1 no trae el elemento %2")
                                            .arg(op, resultName(op)));
        }
        return result;
    }

    // Common path of the operations that answer with a T_SALIDA. Both a missing and a nil result
    // throw, so a returned record was really present in the reply; a non-zero CODIGO_SALIDA is
    // still returned normally and is for the caller to check.
    T_SALIDA2 record(const QString& op, const soap::BodyWriter& parameters = {}) {
        soap::SoapReply reply = invoke(op, parameters);
        const XmlElement* result = resultElement(reply, op, true);
        if (result->nil) {
            throw soap::ESoapReplyError(
                QStringLiteral("La respuesta de %1 trae vacío el elemento %2")
                    .arg(op, resultName(op)));
        }
        return T_SALIDA2::fromXml(*result);
    }

    T_SALIDA2 upload(const QString& op, const TByteDynArray& bytes) {
        // The lambda refers to the caller's array instead of copying it; the array outlives the
        // call because record() finishes the request before returning.
        return record(op, [&bytes](QXmlStreamWriter& writer) {
            soap::writeBase64Element(writer, QStringLiteral("P_ObjectFileSOAP"), bytes);
        });
    }

    std::shared_ptr<soap::THTTPRIO> m_rio;
};

} // namespace

// The static local is built on first use, and C++ guarantees that this happens once even with
// several threads. Callers may keep the reference.
const soap::ServiceContract& HTTPRIOServiceContract() {
    static const soap::ServiceContract contract = makeContract();
    return contract;
}

std::shared_ptr<IHTTPRIOServiceManager>
GetIHTTPRIOServiceManager(bool UseWSDL, const QString& Addr,
                          std::shared_ptr<soap::THTTPRIO> HTTPRIO,
                          const HTTPRIOServiceSettings& settings) {
    // bindService() chooses between address and WSDL and prepares the THTTPRIO; the returned
    // object then shares ownership of it.
    return std::make_shared<HTTPRIOServiceManagerProxy>(soap::bindService(
        UseWSDL, Addr, std::move(HTTPRIO), settings, kHTTPRIOService, kHTTPRIOPort));
}

} // namespace tarvik
