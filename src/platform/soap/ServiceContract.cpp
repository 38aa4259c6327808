/*
 * Answers lookups on a service contract and renders it as a WSDL 1.1 document. buildWsdl creates a
 * WsdlWriter, whose constructor gives each namespace a prefix; write() then emits the schemas,
 * messages, port type, binding and service in that order. These sections refer to one another by
 * name, so both ends of a reference have to build the name the same way. The prefix map is shared
 * by all of them and does not change after construction.
 */
#include "platform/soap/ServiceContract.h"

#include "platform/soap/SoapTypes.h"

#include <QMap>
#include <QSet>
#include <QXmlStreamWriter>

namespace tarvik::soap {

// Works on a copy of the pattern and replaces every placeholder: "urn:x/%operationName%" with
// "Ping" gives "urn:x/Ping". A pattern without the placeholder gives all operations the same
// action.
QString ServiceContract::soapAction(const QString& operationName) const {
    QString action = soapActionPattern;
    return action.replace(QStringLiteral("%operationName%"), operationName);
}

// Returns the first operation whose name matches exactly, case included, or null. The pointer
// leads into the contract's own list, so it must not be kept across changes to that list.
const ContractOperation* ServiceContract::operation(QStringView name) const {
    for (const ContractOperation& op : operations) {
        if (op.name == name) {
            return &op;
        }
    }
    return nullptr;
}

// Same search and same pointer lifetime as operation(). The writer below also passes empty names,
// for built-in fields and operations without a message type, and counts on getting null for them,
// so no type may have an empty name.
const ContractType* ServiceContract::type(QStringView name) const {
    for (const ContractType& t : types) {
        if (t.name == name) {
            return &t;
        }
    }
    return nullptr;
}

// Name of the first result; empty both for an unknown operation and for one without results.
QString ServiceContract::resultName(const QString& operationName) const {
    const ContractOperation* op = operation(operationName);
    return op && !op->results.isEmpty() ? op->results.front().name : QString();
}

namespace {

// Namespace names are identifiers compared character by character, so even the final slash
// matters.
const QString kWsdl = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kSoap = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");

// The xs prefix is fixed text here and works because write() binds it to the schema namespace on
// the root element. A value outside the listed cases ends up as xs:string.
QString simpleTypeName(XsdType type) {
    switch (type) {
    case XsdType::Int:
        return QStringLiteral("xs:int");
    case XsdType::Long:
        return QStringLiteral("xs:long");
    case XsdType::Double:
        return QStringLiteral("xs:double");
    case XsdType::Boolean:
        return QStringLiteral("xs:boolean");
    case XsdType::String:
        return QStringLiteral("xs:string");
    case XsdType::Base64:
        return QStringLiteral("xs:base64Binary");
    case XsdType::AnyType:
        return QStringLiteral("xs:anyType");
    }
    return QStringLiteral("xs:string");
}

// Writes one document for one contract. It keeps a reference to the contract, which therefore has
// to outlive it.
class WsdlWriter {
public:
    WsdlWriter(const ServiceContract& contract, QByteArray* out) : c(contract), w(out) {
        // The interface namespace goes in first, since "tns:" is written out literally in many
        // places below.
        prefixes.insert(c.interfaceNamespace, QStringLiteral("tns"));
        auto add = [this](const QString& ns) {
            if (!ns.isEmpty() && !prefixes.contains(ns)) {
                // The number is the map's size before the insertion. With tns present, a separate
                // header namespace becomes q1 and the next new type namespace q2; one that is
                // already known keeps its first prefix.
                prefixes.insert(ns, QStringLiteral("q%1").arg(prefixes.size()));
            }
        };
        add(c.headerNamespace);
        for (const ContractType& t : c.types) {
            add(t.ns);
        }
    }

    void write(const QString& address) {
        w.setAutoFormatting(true);
        w.writeStartDocument();
        // Declared before the root element is started, the namespaces land on that element and its
        // own name can use the wsdl prefix. The prefixes inside attribute values, such as
        // "tns:Ping", are plain text to the stream writer, so they depend on these declarations.
        w.writeNamespace(kWsdl, QStringLiteral("wsdl"));
        w.writeNamespace(kSoap, QStringLiteral("soap"));
        w.writeNamespace(kSchemaNamespace, QStringLiteral("xs"));
        for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it) {
            w.writeNamespace(it.key(), it.value());
        }
        w.writeStartElement(kWsdl, QStringLiteral("definitions"));
        w.writeAttribute(QStringLiteral("name"), c.service);
        w.writeAttribute(QStringLiteral("targetNamespace"), c.interfaceNamespace);

        w.writeStartElement(kWsdl, QStringLiteral("types"));
        // One schema per namespace, in the map's sorted order, so the same contract gives the same
        // sequence each time.
        for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it) {
            writeSchema(it.key());
        }
        w.writeEndElement();

        writeMessages();
        writePortType();
        writeBinding();

        w.writeStartElement(kWsdl, QStringLiteral("service"));
        w.writeAttribute(QStringLiteral("name"), c.service);
        w.writeStartElement(kWsdl, QStringLiteral("port"));
        w.writeAttribute(QStringLiteral("name"), c.port);
        // Has to match the name that writeBinding() gives the binding, which is also the port's
        // name.
        w.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:") + c.port);
        w.writeEmptyElement(kSoap, QStringLiteral("address"));
        w.writeAttribute(QStringLiteral("location"), address);
        w.writeEndElement();
        w.writeEndElement();

        w.writeEndElement();
        w.writeEndDocument();
    }

private:
    // Qualified name for a type attribute. A field without a type name is built in, for example
    // "xs:int"; a type "Order" whose namespace has prefix q2 gives "q2:Order". A name the contract
    // does not define is placed under tns.
    QString typeOf(const ContractField& field) const {
        if (field.typeName.isEmpty()) {
            return simpleTypeName(field.type);
        }
        const ContractType* type = c.type(field.typeName);
        return (type ? prefixes.value(type->ns) : QStringLiteral("tns")) + u':' + field.typeName;
    }

    // The namespaces other than `ns` that the fields name types of.
    void collectImports(const QList<ContractField>& fields, const QString& ns,
                        QSet<QString>& imports) const {
        for (const ContractField& field : fields) {
            // Built-in fields find no type and add nothing. The set absorbs repeats when several
            // fields use the same namespace.
            if (const ContractType* type = c.type(field.typeName); type && type->ns != ns) {
                imports.insert(type->ns);
            }
        }
    }

    void writeField(const ContractField& field) {
        // An empty element takes the attributes written after it and closes itself when the next
        // element starts or ends, so it has no writeEndElement.
        w.writeEmptyElement(kSchemaNamespace, QStringLiteral("element"));
        w.writeAttribute(QStringLiteral("name"), field.name);
        w.writeAttribute(QStringLiteral("type"), typeOf(field));
        // XML Schema's default is exactly one occurrence, so just the deviations are written.
        // Optional and repeated together mean zero or more. Nillable is a separate matter: the
        // element is present but may be marked as nil.
        if (field.optional) {
            w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        }
        if (field.repeated) {
            w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
        }
        if (field.nillable) {
            w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
        }
    }

    // Writes an unnamed type inside the element the caller has open, and the caller closes that
    // element. An empty list still gives an empty sequence, which describes an operation without
    // parameters. The list's order is binding, because a sequence fixes the order of its children.
    void writeSequence(const QList<ContractField>& fields) {
        w.writeStartElement(kSchemaNamespace, QStringLiteral("complexType"));
        w.writeStartElement(kSchemaNamespace, QStringLiteral("sequence"));
        for (const ContractField& field : fields) {
            writeField(field);
        }
        w.writeEndElement();
        w.writeEndElement();
    }

    void writeSchema(const QString& ns) {
        // A schema must import each foreign namespace it refers to. The three scans here mirror
        // the three kinds of content written further down (types, operation wrappers, header
        // elements); a new kind of content needs its own scan.
        QSet<QString> imports;
        for (const ContractType& t : c.types) {
            if (t.ns == ns) {
                collectImports(t.fields, ns, imports);
            }
        }
        if (ns == c.interfaceNamespace) {
            for (const ContractOperation& op : c.operations) {
                collectImports(op.parameters, ns, imports);
                collectImports(op.results, ns, imports);
            }
        }
        if (ns == c.headerNamespace) {
            collectImports(c.headerElements, ns, imports);
        }

        w.writeStartElement(kSchemaNamespace, QStringLiteral("schema"));
        w.writeAttribute(QStringLiteral("targetNamespace"), ns);
        // Qualified means that nested elements carry the schema's namespace as well, not just the
        // outermost one.
        w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
        // The order of a QSet can differ from run to run; sorting keeps the output stable. Imports
        // also have to stand before the declarations in a schema.
        QStringList sorted(imports.cbegin(), imports.cend());
        sorted.sort();
        for (const QString& imported : sorted) {
            w.writeEmptyElement(kSchemaNamespace, QStringLiteral("import"));
            // No location is given, since the imported contract namespaces have their schemas in
            // the same types section.
            w.writeAttribute(QStringLiteral("namespace"), imported);
        }
        if (ns == c.interfaceNamespace) {
            for (const ContractOperation& op : c.operations) {
                // An operation with a message type uses that type's own global element for both
                // directions, so it gets no wrapper elements.
                if (!op.messageType.isEmpty()) {
                    continue;
                }
                // Each remaining operation yields two wrappers: "Ping" holds the parameters and
                // "PingResponse" the results. writeMessages() builds the same two names. The lists
                // are passed by pointer to avoid copying them.
                for (const auto& [name, fields] :
                     {std::pair{op.name, &op.parameters},
                      std::pair{op.name + QStringLiteral("Response"), &op.results}}) {
                    w.writeStartElement(kSchemaNamespace, QStringLiteral("element"));
                    w.writeAttribute(QStringLiteral("name"), name);
                    writeSequence(*fields);
                    w.writeEndElement();
                }
            }
        }
        for (const ContractType& t : c.types) {
            if (t.ns != ns) {
                continue;
            }
            // An enumeration travels as a string limited to the listed values; its fields are not
            // looked at. The other kinds become a named sequence of fields.
            if (t.kind == ContractType::Kind::Enumeration) {
                w.writeStartElement(kSchemaNamespace, QStringLiteral("simpleType"));
                w.writeAttribute(QStringLiteral("name"), t.name);
                w.writeStartElement(kSchemaNamespace, QStringLiteral("restriction"));
                w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
                for (const QString& value : t.values) {
                    w.writeEmptyElement(kSchemaNamespace, QStringLiteral("enumeration"));
                    w.writeAttribute(QStringLiteral("value"), value);
                }
                w.writeEndElement();
                w.writeEndElement();
            } else {
                w.writeStartElement(kSchemaNamespace, QStringLiteral("complexType"));
                w.writeAttribute(QStringLiteral("name"), t.name);
                w.writeStartElement(kSchemaNamespace, QStringLiteral("sequence"));
                for (const ContractField& field : t.fields) {
                    writeField(field);
                }
                w.writeEndElement();
                w.writeEndElement();
            }
            // A global element of this type, which messages can refer to. Here ns equals the
            // type's own namespace, so its prefix fits.
            if (!t.element.isEmpty()) {
                w.writeEmptyElement(kSchemaNamespace, QStringLiteral("element"));
                w.writeAttribute(QStringLiteral("name"), t.element);
                w.writeAttribute(QStringLiteral("type"), prefixes.value(ns) + u':' + t.name);
                w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
            }
        }
        // Message parts refer to headers by element, so each header needs a global declaration.
        // Global elements may not carry minOccurs or maxOccurs, which is why writeField() is not
        // used.
        if (ns == c.headerNamespace) {
            for (const ContractField& field : c.headerElements) {
                w.writeEmptyElement(kSchemaNamespace, QStringLiteral("element"));
                w.writeAttribute(QStringLiteral("name"), field.name);
                w.writeAttribute(QStringLiteral("type"), typeOf(field));
            }
        }
        w.writeEndElement();
    }

    // Shared by writeMessages() and writePortType() so that both arrive at the same text:
    // interface "IOrders", operation "Ping" and suffix "_InputMessage" give
    // "IOrders_Ping_InputMessage".
    QString messageName(const QString& op, const QString& suffix) const {
        return c.interfaceName + u'_' + op + suffix;
    }
    // One message holds the headers of all operations; the binding picks single parts out of it.
    QString headersMessage() const { return c.interfaceName + QStringLiteral("_Headers"); }

    // Writes a message with a single part that points to a global element, as document style
    // expects. The element name must arrive with its prefix.
    void writeMessage(const QString& name, const QString& part, const QString& element) {
        w.writeStartElement(kWsdl, QStringLiteral("message"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeEmptyElement(kWsdl, QStringLiteral("part"));
        w.writeAttribute(QStringLiteral("name"), part);
        w.writeAttribute(QStringLiteral("element"), element);
        w.writeEndElement();
    }

    void writeMessages() {
        for (const ContractOperation& op : c.operations) {
            QString input = QStringLiteral("tns:") + op.name;
            QString output = input + QStringLiteral("Response");
            // With a message type, request and response are the same element. An empty message
            // type finds nothing and leaves the two wrapper names in place.
            if (const ContractType* message = c.type(op.messageType)) {
                input = output = prefixes.value(message->ns) + u':' + message->element;
            }
            writeMessage(messageName(op.name, QStringLiteral("_InputMessage")),
                         QStringLiteral("parameters"), input);
            writeMessage(messageName(op.name, QStringLiteral("_OutputMessage")),
                         QStringLiteral("parameters"), output);
        }
        // Without header elements the message is left out, so operations may list headers just
        // when the contract declares them.
        if (!c.headerElements.isEmpty()) {
            const QString prefix = prefixes.value(c.headerNamespace) + u':';
            w.writeStartElement(kWsdl, QStringLiteral("message"));
            w.writeAttribute(QStringLiteral("name"), headersMessage());
            for (const ContractField& field : c.headerElements) {
                w.writeEmptyElement(kWsdl, QStringLiteral("part"));
                w.writeAttribute(QStringLiteral("name"), field.name);
                w.writeAttribute(QStringLiteral("element"), prefix + field.name);
            }
            w.writeEndElement();
        }
    }

    void writePortType() {
        w.writeStartElement(kWsdl, QStringLiteral("portType"));
        w.writeAttribute(QStringLiteral("name"), c.interfaceName);
        for (const ContractOperation& op : c.operations) {
            w.writeStartElement(kWsdl, QStringLiteral("operation"));
            w.writeAttribute(QStringLiteral("name"), op.name);
            // Input before output is what marks the operation as request and response; the reverse
            // order would mean that the service speaks first.
            w.writeEmptyElement(kWsdl, QStringLiteral("input"));
            w.writeAttribute(QStringLiteral("message"),
                             QStringLiteral("tns:") + messageName(op.name, "_InputMessage"));
            w.writeEmptyElement(kWsdl, QStringLiteral("output"));
            w.writeAttribute(QStringLiteral("message"),
                             QStringLiteral("tns:") + messageName(op.name, "_OutputMessage"));
            w.writeEndElement();
        }
        w.writeEndElement();
    }

    void writeBinding() {
        w.writeStartElement(kWsdl, QStringLiteral("binding"));
        w.writeAttribute(QStringLiteral("name"), c.port);
        // Ties the binding to the port type, which carries the interface's name.
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + c.interfaceName);
        w.writeEmptyElement(kSoap, QStringLiteral("binding"));
        w.writeAttribute(QStringLiteral("transport"),
                         QStringLiteral("http://schemas.xmlsoap.org/soap/http"));
        for (const ContractOperation& op : c.operations) {
            w.writeStartElement(kWsdl, QStringLiteral("operation"));
            w.writeAttribute(QStringLiteral("name"), op.name);
            w.writeEmptyElement(kSoap, QStringLiteral("operation"));
            w.writeAttribute(QStringLiteral("soapAction"), c.soapAction(op.name));
            // Document style with literal use means that the body holds the schema element itself,
            // without an extra element for the call.
            w.writeAttribute(QStringLiteral("style"), QStringLiteral("document"));

            w.writeStartElement(kWsdl, QStringLiteral("input"));
            // Headers are described for the request alone. Each name has to equal a header
            // element's name, because it selects the part of that name in the headers message.
            for (const QString& header : op.headers) {
                w.writeEmptyElement(kSoap, QStringLiteral("header"));
                w.writeAttribute(QStringLiteral("message"),
                                 QStringLiteral("tns:") + headersMessage());
                w.writeAttribute(QStringLiteral("part"), header);
                w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            }
            w.writeEmptyElement(kSoap, QStringLiteral("body"));
            w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            w.writeEndElement();
            w.writeStartElement(kWsdl, QStringLiteral("output"));
            w.writeEmptyElement(kSoap, QStringLiteral("body"));
            w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    }

    const ServiceContract& c;
    QXmlStreamWriter w;
    // Filled by the constructor and then just read. Looking up a namespace that was not added
    // yields an empty prefix.
    QMap<QString, QString> prefixes; // namespace, prefix
};

} // namespace

// The writer is a temporary that is gone by the end of the statement, so out is complete when it
// is returned. The address appears solely as the port's location; the rest depends on the contract
// alone.
QByteArray buildWsdl(const ServiceContract& contract, const QString& address) {
    QByteArray out;
    WsdlWriter(contract, &out).write(address);
    return out;
}

} // namespace tarvik::soap
