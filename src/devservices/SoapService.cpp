/*
 * Turns request bytes into a checked SOAP 1.1 envelope with its header and operation located, and
 * wraps reply content in an envelope of its own. Services parse first, read arguments from the
 * resulting tree, then write their answer through replyEnvelope, which faults use as well.
 */
#include "devservices/SoapService.h"

#include "platform/soap/SoapTypes.h"

namespace tarvik::devservices {

QString SoapRequest::headerText(QStringView name) const {
    const soap::XmlElement* element = header ? header->child(name) : nullptr;
    return element ? element->text.trimmed() : QString();
}

SoapRequest parseRequest(const QByteArray& body, const QString& action,
                         const QSet<QString>& binaryElements) {
    SoapRequest request;
    QString error;
    request.envelope = soap::parseXml(body, binaryElements, &error);
    if (!request.envelope) {
        throw ServiceFault(QStringLiteral("Petición SOAP no válida: %1").arg(error));
    }
    if (request.envelope->name != u"Envelope" ||
        request.envelope->namespaceUri != soap::kEnvelopeNamespace) {
        throw ServiceFault(QStringLiteral("Petición SOAP no válida: falta el sobre SOAP 1.1"));
    }
    // header and operation point into the tree that envelope owns, so they are valid only while
    // the request keeps it. The header may be null, which headerText allows for.
    request.header = request.envelope->child(soap::kEnvelopeNamespace, u"Header");
    const soap::XmlElement* soapBody = request.envelope->child(soap::kEnvelopeNamespace, u"Body");
    if (!soapBody || !soapBody->firstChild()) {
        throw ServiceFault(QStringLiteral("Petición SOAP no válida: el cuerpo está vacío"));
    }
    request.operation = soapBody->firstChild();
    // Clients may send the SOAPAction value in quotes; one surrounding pair is removed so services
    // can compare the bare action.
    QString soapAction = action.trimmed();
    if (soapAction.size() >= 2 && soapAction.startsWith(u'"') && soapAction.endsWith(u'"')) {
        soapAction = soapAction.mid(1, soapAction.size() - 2);
    }
    request.action = soapAction;
    return request;
}

QByteArray replyEnvelope(const std::function<void(QXmlStreamWriter&)>& body) {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    // Written before the root element, so the declaration lands on it and prefix s is in scope for
    // the whole document.
    writer.writeNamespace(soap::kEnvelopeNamespace, QStringLiteral("s"));
    writer.writeStartElement(soap::kEnvelopeNamespace, QStringLiteral("Envelope"));
    writer.writeStartElement(soap::kEnvelopeNamespace, QStringLiteral("Body"));
    body(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

SoapAnswer faultAnswer(const QString& faultCode, const QString& faultString) {
    SoapAnswer answer;
    answer.status = 500;
    answer.body = replyEnvelope([&](QXmlStreamWriter& w) {
        w.writeStartElement(soap::kEnvelopeNamespace, QStringLiteral("Fault"));
        // The fault code is a qualified name held in text, so it relies on prefix s being declared
        // by replyEnvelope.
        w.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("s:") + faultCode);
        w.writeTextElement(QStringLiteral("faultstring"), faultString);
        w.writeEndElement();
    });
    return answer;
}

} // namespace tarvik::devservices
