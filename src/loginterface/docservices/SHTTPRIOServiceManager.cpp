#include "loginterface/docservices/SHTTPRIOServiceManager.h"

#include "platform/soap/SoapWriter.h"

#include <climits>

namespace tarvik {

using soap::XmlElement;

T_SALIDA2 T_SALIDA2::fromXml(const XmlElement& element) {
    T_SALIDA2 result;
    if (const XmlElement* code = element.child(u"CODIGO_SALIDA"); code && !code->nil) {
        qint64 value = 0;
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

class HTTPRIOServiceManagerProxy : public IHTTPRIOServiceManager {
public:
    explicit HTTPRIOServiceManagerProxy(std::shared_ptr<soap::THTTPRIO> rio)
        : m_rio(std::move(rio)) {}

    void sendHeader(const soap::TSOAPHeader& header) override { m_rio->sendHeader(header); }

    T_SALIDA2 DeleteFileByKey() override { return record(QStringLiteral("DeleteFileByKey")); }
    T_SALIDA2 GetFileNameByKey() override { return record(QStringLiteral("GetFileNameByKey")); }
    TByteDynArray GetFileUploadByKey() override {
        const QString op = QStringLiteral("GetFileUploadByKey");
        soap::SoapReply reply = invoke(op, {}, {resultName(op)});
        XmlElement* result = resultElement(reply, op, false);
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
        const XmlElement* result = resultElement(reply, op, true);
        qint64 value = 0;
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
    static QString resultName(const QString& op) { return op + QStringLiteral("Result"); }

    soap::SoapReply invoke(const QString& op, const soap::BodyWriter& parameters = {},
                           QSet<QString> binary = {}) {
        soap::THTTPRIO::Call call;
        call.soapAction = kHTTPRIONamespace + QStringLiteral("/IHTTPRIOServiceManager/") + op;
        call.body = [&](QXmlStreamWriter& writer) {
            soap::writeStart(writer, op, kHTTPRIONamespace);
            if (parameters) {
                parameters(writer);
            }
            writer.writeEndElement();
        };
        call.binaryElements = std::move(binary);
        return m_rio->invoke(call);
    }

    // The result element inside the reply's wrapper; a missing one is an error only where
    // the caller needs it.
    static XmlElement* resultElement(soap::SoapReply& reply, const QString& op, bool required) {
        XmlElement* result = nullptr;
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
        return record(op, [&bytes](QXmlStreamWriter& writer) {
            soap::writeBase64Element(writer, QStringLiteral("P_ObjectFileSOAP"), bytes);
        });
    }

    std::shared_ptr<soap::THTTPRIO> m_rio;
};

} // namespace

std::shared_ptr<IHTTPRIOServiceManager>
GetIHTTPRIOServiceManager(bool UseWSDL, const QString& Addr,
                          std::shared_ptr<soap::THTTPRIO> HTTPRIO,
                          const HTTPRIOServiceSettings& settings) {
    return std::make_shared<HTTPRIOServiceManagerProxy>(soap::bindService(
        UseWSDL, Addr, std::move(HTTPRIO), settings, kHTTPRIOService, kHTTPRIOPort));
}

} // namespace tarvik
