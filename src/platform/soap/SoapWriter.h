#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>
#include <functional>
#include <vector>

namespace tarvik::soap {

// A SOAP header record. It writes its own elements directly under the envelope's Header.
class TSOAPHeader {
public:
    virtual ~TSOAPHeader() = default;
    virtual void ObjectToSOAP(QXmlStreamWriter& header) const = 0;
};

using BodyWriter = std::function<void(QXmlStreamWriter& body)>;

// The whole request: XML declaration, Envelope with the xsi and xsd prefixes declared, a
// Header when there are headers, and the Body written by the caller.
QByteArray buildEnvelope(const std::vector<const TSOAPHeader*>& headers, const BodyWriter& body);

// Starts an element without prefix; a non-empty namespace is declared on it as the default.
void writeStart(QXmlStreamWriter& writer, const QString& name, const QString& ns = {});
void writeTextElement(QXmlStreamWriter& writer, const QString& name, const QString& text,
                      const QString& ns = {});
void writeNilElement(QXmlStreamWriter& writer, const QString& name, const QString& ns = {});
// base64Binary text written in slices, so the encoded form never exists as one string.
void writeBase64(QXmlStreamWriter& writer, const QByteArray& bytes);
void writeBase64Element(QXmlStreamWriter& writer, const QString& name, const QByteArray& bytes,
                        const QString& ns = {});

// XML Schema lexical forms, independent of the locale.
QString xsdInt(qint64 value);
QString xsdBool(bool value);
// Whole numbers of up to 15 digits come out as plain digits; others with up to 15 significant
// digits, a point as separator.
QString xsdDouble(double value);
// Reads an xsd number; false when the text is not one.
bool parseXsdInt(const QString& text, qint64* value);
bool parseXsdDouble(const QString& text, double* value);

} // namespace tarvik::soap
