/*
 * Builds the XML of a SOAP request and converts numbers to and from their XML Schema text.
 * buildEnvelope takes one stream writer through the outer elements and lends it to the headers and
 * then to the caller's body function. The write helpers close what they open, except writeStart,
 * whose element the caller must end.
 */
#include "platform/soap/SoapWriter.h"

#include "platform/soap/SoapTypes.h"

#include <cmath>

namespace tarvik::soap {

QByteArray buildEnvelope(const std::vector<const TSOAPHeader*>& headers, const BodyWriter& body) {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    // Declared before Envelope is started, so the writer puts all three on that element and nil
    // attributes deeper down reuse the xsi prefix.
    writer.writeNamespace(kEnvelopeNamespace, QStringLiteral("soap"));
    writer.writeNamespace(kSchemaInstanceNamespace, QStringLiteral("xsi"));
    writer.writeNamespace(kSchemaNamespace, QStringLiteral("xsd"));
    writer.writeStartElement(kEnvelopeNamespace, QStringLiteral("Envelope"));
    if (!headers.empty()) {
        writer.writeStartElement(kEnvelopeNamespace, QStringLiteral("Header"));
        for (const TSOAPHeader* header : headers) {
            header->ObjectToSOAP(writer);
        }
        writer.writeEndElement();
    }
    writer.writeStartElement(kEnvelopeNamespace, QStringLiteral("Body"));
    if (body) {
        body(writer);
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

void writeStart(QXmlStreamWriter& writer, const QString& name, const QString& ns) {
    writer.writeStartElement(name);
    // With an empty ns the element takes the default namespace of its parent, as do children
    // started without one.
    if (!ns.isEmpty()) {
        writer.writeAttribute(QStringLiteral("xmlns"), ns);
    }
}

void writeTextElement(QXmlStreamWriter& writer, const QString& name, const QString& text,
                      const QString& ns) {
    writeStart(writer, name, ns);
    writer.writeCharacters(text);
    writer.writeEndElement();
}

void writeNilElement(QXmlStreamWriter& writer, const QString& name, const QString& ns) {
    writeStart(writer, name, ns);
    writer.writeAttribute(kSchemaInstanceNamespace, QStringLiteral("nil"), QStringLiteral("true"));
    writer.writeEndElement();
}

void writeBase64(QXmlStreamWriter& writer, const QByteArray& bytes) {
    // A multiple of 3, so a full slice encodes without padding and the pieces join into one base64
    // text: 100000 bytes go out as 49152, 49152 and 1696, with padding only at the very end.
    constexpr qsizetype slice = 3 * 16 * 1024;
    for (qsizetype pos = 0; pos < bytes.size(); pos += slice) {
        const QByteArray part =
            QByteArray::fromRawData(bytes.constData() + pos, std::min(slice, bytes.size() - pos));
        writer.writeCharacters(QString::fromLatin1(part.toBase64()));
    }
}

void writeBase64Element(QXmlStreamWriter& writer, const QString& name, const QByteArray& bytes,
                        const QString& ns) {
    writeStart(writer, name, ns);
    writeBase64(writer, bytes);
    writer.writeEndElement();
}

QString xsdInt(qint64 value) {
    return QString::number(value);
}

QString xsdBool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString xsdDouble(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    // The bound keeps the cast within qint64. 1200000.0 gives 1200000, while 1e15 falls through
    // and comes out as 1e+15.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    return QString::number(value, 'g', 15);
}

// On failure, which includes a number too large for qint64, *value stays as it was. White space
// around the number is ignored.
bool parseXsdInt(const QString& text, qint64* value) {
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok);
    if (ok) {
        *value = parsed;
    }
    return ok;
}

bool parseXsdDouble(const QString& text, double* value) {
    const QString t = text.trimmed();
    if (t == u"INF") {
        *value = INFINITY;
        return true;
    }
    if (t == u"-INF") {
        *value = -INFINITY;
        return true;
    }
    if (t == u"NaN") {
        *value = NAN;
        return true;
    }
    bool ok = false;
    const double parsed = t.toDouble(&ok);
    if (ok) {
        *value = parsed;
    }
    return ok;
}

} // namespace tarvik::soap
