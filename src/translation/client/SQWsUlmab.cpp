/*
 * Calls a SOAP service with four operations. GetIQWsUlmab binds a transport and wraps it in
 * QWsUlmabProxy; each proxy method writes its parameters through invoke, which adds the operation
 * element and the SOAP action taken from the contract, and then copies the reply's elements into a
 * response struct. Optional values travel as soap::Specified, so an absent element stays distinct
 * from an empty one. Numbers that cannot be read, and replies without a body, raise
 * ESoapReplyError.
 */
#include "translation/client/SQWsUlmab.h"

#include "platform/soap/SoapWriter.h"

#include <QDateTime>
#include <climits>

namespace tarvik {

using soap::XmlElement;

namespace {

// Parses into 64 bits first so that the range can be tested: 3000000000 parses but exceeds INT_MAX
// (2147483647), and throws instead of wrapping to a negative number.
int readInt(const XmlElement& element) {
    qint64 value = 0;
    if (!soap::parseXsdInt(element.text, &value) || value < INT_MIN || value > INT_MAX) {
        throw soap::ESoapReplyError(
            QStringLiteral("%1 no es un número entero: %2").arg(element.name, element.text));
    }
    return static_cast<int>(value);
}

// An unspecified field writes no element at all, while a specified empty string still writes one.
void writeString(QXmlStreamWriter& writer, const QString& name,
                 const soap::Specified<QString>& field) {
    if (field.isSpecified()) {
        soap::writeTextElement(writer, name, field.value());
    }
}

void writeArray(QXmlStreamWriter& writer, const QString& name,
                const soap::Specified<ulmab::ArrayOfanyType>& field) {
    if (field.isSpecified()) {
        writeAnyTypeArray(writer, name, field.value());
    }
}

// The named type has to hold the variant's whole range: an unsigned 32-bit number can reach
// 4294967295, beyond xsd:int, so it goes out as xsd:long, while an unsigned 16-bit one, at most
// 65535, fits xsd:int. The xsd prefix sits inside an attribute value, which QXmlStreamWriter does
// not resolve, so the enclosing document has to declare it.
QString anyTypeName(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("xsd:boolean");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QStringLiteral("xsd:int");
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return QStringLiteral("xsd:long");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("xsd:double");
    case QMetaType::QDateTime:
        return QStringLiteral("xsd:dateTime");
    default:
        return QStringLiteral("xsd:string");
    }
}

// Has to agree with anyTypeName: the text must be valid for the type named there. Integers take
// the default branch, where toString gives plain decimal digits.
QString anyTypeText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return soap::xsdBool(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return soap::xsdDouble(value.toDouble());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return value.toString();
    }
}

soap::ServiceContract makeContract() {
    using soap::ContractField;
    using soap::XsdType;
    soap::ServiceContract c;
    c.interfaceName = QStringLiteral("IQWsUlmab");
    c.interfaceNamespace = kUlmabNamespace;
    c.soapActionPattern = kUlmabNamespace + QStringLiteral("IQWsUlmab/%operationName%");
    c.service = kUlmabService;
    c.port = kUlmabPort;

    soap::ContractType array;
    array.name = QStringLiteral("ArrayOfanyType");
    array.ns = soap::kArraysNamespace;
    array.element = QStringLiteral("ArrayOfanyType");
    array.fields = {{QStringLiteral("anyType"), XsdType::AnyType, {}, true, true, true}};
    soap::ContractType response;
    response.name = QStringLiteral("TServiceResponse");
    response.ns = kUlmabDataContractNamespace;
    response.element = QStringLiteral("TServiceResponse");
    response.fields = {{QStringLiteral("Especification"), XsdType::String, {}, true, true, false},
                       {QStringLiteral("ExitCode"), XsdType::Int, {}, true, false, false}};
    c.types << array << response;

    const auto text = [](const char* name) {
        return ContractField{QLatin1String(name), XsdType::String, {}, true, true, false};
    };
    const auto of = [](const char* name, const QString& type) {
        return ContractField{QLatin1String(name), XsdType::String, type, true, true, false};
    };
    const ContractField dataIn = of("pDataIN", array.name);
    // Both operations have the same shape. The result's name is derived, "Translate" giving
    // "TranslateResult", and has to match the name that the proxy method passes to readCommon.
    for (const char* name : {"Translate", "Diccionario"}) {
        c.operations << soap::ContractOperation{
            QLatin1String(name),
            {dataIn},
            {ContractField{QLatin1String(name) + QStringLiteral("Result"),
                           XsdType::Int,
                           {},
                           true,
                           false,
                           false},
             of("pDataOUT", array.name), text("pStError")},
            {},
            {}};
    }
    // The structured result is called TServiceResponse in the contract, while the C++ type that
    // reads it is TServiceResponse2.
    c.operations << soap::ContractOperation{
        QStringLiteral("GetEspecificactionByLenguage"),
        {text("LangId"), text("ProgramId")},
        {of("GetEspecificactionByLenguageResult", response.name)},
        {},
        {}};
    c.operations << soap::ContractOperation{QStringLiteral("TranslateByAPI"),
                                            {text("Text"), text("Source"), text("Target")},
                                            {of("TranslateByAPIResult", response.name)},
                                            {},
                                            {}};
    return c;
}

// Implements the interface over a shared THTTPRIO, which stays alive at least as long as the
// proxy. The methods differ in the elements they write and read; invoke holds what they share.
class QWsUlmabProxy : public IQWsUlmab {
public:
    explicit QWsUlmabProxy(std::shared_ptr<soap::THTTPRIO> rio) : m_rio(std::move(rio)) {}

    ulmab::TranslateResponse Translate(const ulmab::Translate& parameters) override {
        soap::SoapReply reply = invoke(QStringLiteral("Translate"), [&](QXmlStreamWriter& w) {
            writeArray(w, QStringLiteral("pDataIN"), parameters.pDataIN);
        });
        ulmab::TranslateResponse response;
        readCommon(*reply.body, QStringLiteral("TranslateResult"), response.TranslateResult,
                   response.pDataOUT, response.pStError);
        return response;
    }

    ulmab::DiccionarioResponse Diccionario(const ulmab::Diccionario& parameters) override {
        soap::SoapReply reply = invoke(QStringLiteral("Diccionario"), [&](QXmlStreamWriter& w) {
            writeArray(w, QStringLiteral("pDataIN"), parameters.pDataIN);
        });
        ulmab::DiccionarioResponse response;
        readCommon(*reply.body, QStringLiteral("DiccionarioResult"), response.DiccionarioResult,
                   response.pDataOUT, response.pStError);
        return response;
    }

    ulmab::GetEspecificactionByLenguageResponse
    GetEspecificactionByLenguage(const ulmab::GetEspecificactionByLenguage& parameters) override {
        soap::SoapReply reply =
            invoke(QStringLiteral("GetEspecificactionByLenguage"), [&](QXmlStreamWriter& w) {
                writeString(w, QStringLiteral("LangId"), parameters.LangId);
                writeString(w, QStringLiteral("ProgramId"), parameters.ProgramId);
            });
        ulmab::GetEspecificactionByLenguageResponse response;
        // A missing or nil result leaves the response field in its default state, so the caller
        // has to test it before use.
        if (const XmlElement* result = reply.body->child(u"GetEspecificactionByLenguageResult");
            result && !result->nil) {
            response.GetEspecificactionByLenguageResult =
                ulmab::TServiceResponse2::fromXml(*result);
        }
        return response;
    }

    ulmab::TranslateByAPIResponse TranslateByAPI(const ulmab::TranslateByAPI& parameters) override {
        soap::SoapReply reply = invoke(QStringLiteral("TranslateByAPI"), [&](QXmlStreamWriter& w) {
            writeString(w, QStringLiteral("Text"), parameters.Text);
            writeString(w, QStringLiteral("Source"), parameters.Source);
            writeString(w, QStringLiteral("Target"), parameters.Target);
        });
        ulmab::TranslateByAPIResponse response;
        if (const XmlElement* result = reply.body->child(u"TranslateByAPIResult");
            result && !result->nil) {
            response.TranslateByAPIResult = ulmab::TServiceResponse2::fromXml(*result);
        }
        return response;
    }

private:
    soap::SoapReply invoke(const QString& op, const soap::BodyWriter& fields) {
        soap::THTTPRIO::Call call;
        const soap::ServiceContract& contract = QWsUlmabContract();
        call.soapAction = contract.soapAction(op);
        // Captures op, fields and contract by reference, so the transport must run it before
        // m_rio->invoke returns.
        call.body = [&](QXmlStreamWriter& writer) {
            soap::writeStart(writer, op, contract.interfaceNamespace);
            // The callback has to close each element it opens, because writeEndElement closes the
            // innermost open one, which must be the operation's.
            fields(writer);
            writer.writeEndElement();
        };
        soap::SoapReply reply = m_rio->invoke(call);
        // The proxy methods dereference reply.body without a test and rely on this one.
        if (!reply.body) {
            throw soap::ESoapReplyError(
                QStringLiteral("La respuesta de %1 llegó sin contenido").arg(op));
        }
        return reply;
    }

    // A missing element leaves its output untouched. A nil one depends on the field: the integer
    // result is left untouched too, whereas pDataOUT and pStError are set to an empty array or
    // string.
    static void readCommon(const XmlElement& body, const QString& resultName,
                           soap::Specified<int>& result,
                           soap::Specified<ulmab::ArrayOfanyType>& dataOut,
                           soap::Specified<QString>& error) {
        if (const XmlElement* e = body.child(resultName); e && !e->nil) {
            result = readInt(*e);
        }
        if (const XmlElement* e = body.child(u"pDataOUT")) {
            dataOut = e->nil ? ulmab::ArrayOfanyType() : readAnyTypeArray(*e);
        }
        if (const XmlElement* e = body.child(u"pStError")) {
            error = e->nil ? QString() : e->text;
        }
    }

    std::shared_ptr<soap::THTTPRIO> m_rio;
};

} // namespace

// Follows the rule of readCommon: a nil Especification becomes an empty string, and a nil ExitCode
// is not assigned.
ulmab::TServiceResponse2 ulmab::TServiceResponse2::fromXml(const XmlElement& element) {
    TServiceResponse2 response;
    if (const XmlElement* e = element.child(u"Especification")) {
        response.Especification = e->nil ? QString() : e->text;
    }
    if (const XmlElement* e = element.child(u"ExitCode"); e && !e->nil) {
        response.ExitCode = readInt(*e);
    }
    return response;
}

void writeAnyTypeArray(QXmlStreamWriter& writer, const QString& name,
                       const ulmab::ArrayOfanyType& items) {
    soap::writeStart(writer, name);
    for (const QVariant& item : items) {
        // A null item still writes an element, so the items after it keep their positions in the
        // array.
        if (item.isNull()) {
            soap::writeNilElement(writer, QStringLiteral("anyType"), soap::kArraysNamespace);
            continue;
        }
        soap::writeStart(writer, QStringLiteral("anyType"), soap::kArraysNamespace);
        // The attribute has to come before the characters, as QXmlStreamWriter accepts attributes
        // just after a start element.
        writer.writeAttribute(soap::kSchemaInstanceNamespace, QStringLiteral("type"),
                              anyTypeName(item));
        writer.writeCharacters(anyTypeText(item));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

ulmab::ArrayOfanyType readAnyTypeArray(const XmlElement& element) {
    ulmab::ArrayOfanyType items;
    for (const auto& item : element.children) {
        if (item->nil) {
            items.append(QVariant());
            continue;
        }
        const QString& type = item->xsiType;
        if (type == u"int" || type == u"short" || type == u"byte" || type == u"long") {
            qint64 value = 0;
            if (!soap::parseXsdInt(item->text, &value)) {
                throw soap::ESoapReplyError(
                    QStringLiteral("Valor entero no válido: %1").arg(item->text));
            }
            // The declared type decides the variant, not the size of the number: 5 sent as long
            // comes back as a qint64, and 5 sent as int comes back as an int.
            items.append(type == u"long" ? QVariant(value) : QVariant(static_cast<int>(value)));
        } else if (type == u"double" || type == u"float" || type == u"decimal") {
            // A decimal is read as a double too, so digits beyond the 15 to 17 significant ones a
            // double carries are lost.
            double value = 0;
            if (!soap::parseXsdDouble(item->text, &value)) {
                throw soap::ESoapReplyError(
                    QStringLiteral("Valor numérico no válido: %1").arg(item->text));
            }
            items.append(value);
        } else if (type == u"boolean") {
            // XML Schema spells true in these two ways; other text reads as false and does not
            // throw.
            items.append(item->text.trimmed() == u"true" || item->text.trimmed() == u"1");
        } else {
            // Items without a type and those of other types, dateTime among them, arrive as their
            // text, so a QDateTime sent by writeAnyTypeArray would be read back as a string.
            items.append(item->text);
        }
    }
    return items;
}

const soap::ServiceContract& QWsUlmabContract() {
    // Built on the first call and kept until the program ends, so invoke can hold a reference to
    // it.
    static const soap::ServiceContract contract = makeContract();
    return contract;
}

std::shared_ptr<IQWsUlmab> GetIQWsUlmab(bool UseWSDL, const QString& Addr,
                                        std::shared_ptr<soap::THTTPRIO> HTTPRIO,
                                        const QWsUlmabSettings& settings) {
    // The proxy keeps the THTTPRIO that bindService returns and sends all four operations through
    // it.
    return std::make_shared<QWsUlmabProxy>(
        soap::bindService(UseWSDL, Addr, std::move(HTTPRIO), settings, kUlmabService, kUlmabPort));
}

} // namespace tarvik
