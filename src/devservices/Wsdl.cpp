/*
 * Writes a WSDL document in one forward pass from a contract's names and its operation list. The
 * sections refer to each other by name: the port names the binding, the binding the port type, the
 * port type's operations the messages, and the messages the schema elements. Those names are
 * joined from strings again in each section, so changing one pattern means changing its other uses
 * too.
 */
#include "devservices/Wsdl.h"

#include <QXmlStreamWriter>

namespace tarvik::devservices {

namespace {

const QString kWsdl = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kSoap = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString kXs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// Writes a complete element, closing tags included; its type accepts any number of child elements,
// or none. With lax processing, a validator checks a child only if it finds a declaration for it.
void openElement(QXmlStreamWriter& w, const QString& name) {
    w.writeStartElement(kXs, QStringLiteral("element"));
    w.writeAttribute(QStringLiteral("name"), name);
    w.writeStartElement(kXs, QStringLiteral("complexType"));
    w.writeStartElement(kXs, QStringLiteral("sequence"));
    w.writeStartElement(kXs, QStringLiteral("any"));
    w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    w.writeAttribute(QStringLiteral("processContents"), QStringLiteral("lax"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
}

} // namespace

QByteArray buildWsdl(const WsdlContract& c, const QString& address) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Namespaces written before the first element are declared on definitions. References inside
    // attribute values are plain text to the writer, so tns has to be declared here under exactly
    // this prefix.
    w.writeNamespace(kWsdl, QStringLiteral("wsdl"));
    w.writeNamespace(kSoap, QStringLiteral("soap"));
    w.writeNamespace(kXs, QStringLiteral("xs"));
    w.writeNamespace(c.targetNamespace, QStringLiteral("tns"));
    w.writeStartElement(kWsdl, QStringLiteral("definitions"));
    w.writeAttribute(QStringLiteral("targetNamespace"), c.targetNamespace);
    w.writeAttribute(QStringLiteral("name"), c.service);

    w.writeStartElement(kWsdl, QStringLiteral("types"));
    w.writeStartElement(kXs, QStringLiteral("schema"));
    w.writeAttribute(QStringLiteral("targetNamespace"), c.targetNamespace);
    w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    // Each operation gets a request element with its own name and a reply element with Response
    // added, the names the messages point to.
    for (const QString& op : c.operations) {
        openElement(w, op);
        openElement(w, op + QStringLiteral("Response"));
    }
    w.writeEndElement();
    w.writeEndElement();

    const QString tns = QStringLiteral("tns:");
    for (const QString& op : c.operations) {
        for (const QString& suffix :
             {QStringLiteral("_InputMessage"), QStringLiteral("_OutputMessage")}) {
            w.writeStartElement(kWsdl, QStringLiteral("message"));
            w.writeAttribute(QStringLiteral("name"), c.contract + u'_' + op + suffix);
            w.writeStartElement(kWsdl, QStringLiteral("part"));
            w.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
            // For contract IQWsUlmab and operation Translate, IQWsUlmab_Translate_InputMessage
            // points to tns:Translate and IQWsUlmab_Translate_OutputMessage to
            // tns:TranslateResponse.
            w.writeAttribute(
                QStringLiteral("element"),
                tns + op + (suffix.startsWith(u"_Out") ? QStringLiteral("Response") : QString()));
            w.writeEndElement();
            w.writeEndElement();
        }
    }

    w.writeStartElement(kWsdl, QStringLiteral("portType"));
    w.writeAttribute(QStringLiteral("name"), c.contract);
    for (const QString& op : c.operations) {
        w.writeStartElement(kWsdl, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), op);
        w.writeStartElement(kWsdl, QStringLiteral("input"));
        // Must repeat the message name built above character for character, or the reference
        // resolves to nothing.
        w.writeAttribute(QStringLiteral("message"),
                         tns + c.contract + u'_' + op + QStringLiteral("_InputMessage"));
        w.writeEndElement();
        w.writeStartElement(kWsdl, QStringLiteral("output"));
        w.writeAttribute(QStringLiteral("message"),
                         tns + c.contract + u'_' + op + QStringLiteral("_OutputMessage"));
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(kWsdl, QStringLiteral("binding"));
    // The binding takes the port's name; the service section refers to it as tns plus that same
    // name.
    w.writeAttribute(QStringLiteral("name"), c.port);
    w.writeAttribute(QStringLiteral("type"), tns + c.contract);
    // writeEmptyElement leaves the tag open for attributes, so transport lands on soap:binding,
    // and no writeEndElement belongs to it.
    w.writeEmptyElement(kSoap, QStringLiteral("binding"));
    w.writeAttribute(QStringLiteral("transport"),
                     QStringLiteral("http://schemas.xmlsoap.org/soap/http"));
    for (const QString& op : c.operations) {
        w.writeStartElement(kWsdl, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), op);
        w.writeEmptyElement(kSoap, QStringLiteral("operation"));
        QString ns = c.targetNamespace;
        // A single slash joins the namespace and the contract: both urn:x and urn:x/ give
        // urn:x/IQWsUlmab/Translate.
        if (!ns.endsWith(u'/')) {
            ns += u'/';
        }
        w.writeAttribute(QStringLiteral("soapAction"), ns + c.contract + u'/' + op);
        w.writeAttribute(QStringLiteral("style"), QStringLiteral("document"));
        for (const QString& direction : {QStringLiteral("input"), QStringLiteral("output")}) {
            w.writeStartElement(kWsdl, direction);
            w.writeEmptyElement(kSoap, QStringLiteral("body"));
            w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            // Closes input or output, as the empty soap:body closes itself.
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(kWsdl, QStringLiteral("service"));
    w.writeAttribute(QStringLiteral("name"), c.service);
    w.writeStartElement(kWsdl, QStringLiteral("port"));
    w.writeAttribute(QStringLiteral("name"), c.port);
    w.writeAttribute(QStringLiteral("binding"), tns + c.port);
    w.writeEmptyElement(kSoap, QStringLiteral("address"));
    w.writeAttribute(QStringLiteral("location"), address);
    w.writeEndElement();
    w.writeEndElement();

    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace tarvik::devservices
