#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvik::soap {

// The simple XML Schema types a contract uses.
enum class XsdType { Int, Long, Double, Boolean, String, Base64, AnyType };

// An element of a record, of a message or of the SOAP header. Either a simple type or one of
// the contract's own types, named by `typeName`.
struct ContractField {
    QString name;
    XsdType type = XsdType::String;
    QString typeName;
    bool optional = true;
    bool nillable = false;
    bool repeated = false; // the items of an array
};

// A record (complex type with a sequence), an array (a record of one repeated field) or an
// enumeration of strings, in a namespace. With `element` set, a global element of that name
// and type is declared as well.
struct ContractType {
    enum class Kind { Record, Enumeration };
    QString name;
    QString ns;
    Kind kind = Kind::Record;
    QList<ContractField> fields;
    QStringList values;
    QString element;
};

// One document/literal operation with wrapped parameters: the request element is named after
// the operation, the reply element adds "Response"; both are in the interface namespace.
struct ContractOperation {
    QString name;
    QList<ContractField> parameters;
    QList<ContractField> results;
    QStringList headers; // names of the header elements the operation reads
    // Set when a record of the contract is itself the message, sent and answered as its
    // global element instead of the wrapped parameters.
    QString messageType;
};

// What a SOAP service publishes: the one description that its proxies call by and that its
// WSDL is written from.
struct ServiceContract {
    QString interfaceName; // the port type
    QString interfaceNamespace;
    QString soapActionPattern; // with %operationName%
    QString service;
    QString port;
    QString headerNamespace;
    QList<ContractField> headerElements;
    QList<ContractType> types;
    QList<ContractOperation> operations;

    QString soapAction(const QString& operationName) const;
    // Null when the contract has no such operation or type.
    const ContractOperation* operation(QStringView name) const;
    const ContractType* type(QStringView name) const;
    // The name of an operation's only result element.
    QString resultName(const QString& operationName) const;
};

// The WSDL 1.1 document of the contract for a service at `address`: one schema per
// namespace, every record and array typed, byte arrays as base64Binary, the header elements
// in their namespace bound as soap:header of the operations that read them.
QByteArray buildWsdl(const ServiceContract& contract, const QString& address);

} // namespace tarvik::soap
