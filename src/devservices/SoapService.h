#pragma once

#include "platform/soap/XmlElement.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tarvik::devservices {

// What a service answers to one request. A large reply is streamed: `length` bytes produced
// by `produce` from a given offset, instead of a body held in memory.
struct SoapAnswer {
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    QByteArray body;
    size_t length = 0;
    std::function<bool(size_t offset, std::string& chunk)> produce;
};

// A request after parsing: the operation (body element), its element and the header elements.
struct SoapRequest {
    QString action;
    std::unique_ptr<soap::XmlElement> envelope;
    const soap::XmlElement* header = nullptr;
    const soap::XmlElement* operation = nullptr;

    // Text of a header element by local name, empty when absent.
    QString headerText(QStringView name) const;
};

// A client error: answered as a SOAP fault with this string.
class ServiceFault : public std::exception {
public:
    explicit ServiceFault(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// Parses a SOAP 1.1 request; throws ServiceFault when it is not one.
SoapRequest parseRequest(const QByteArray& body, const QString& action,
                         const QSet<QString>& binaryElements = {});

SoapAnswer faultAnswer(const QString& faultCode, const QString& faultString);

// Writes <Envelope><Body>...</Body></Envelope> around what `body` writes.
QByteArray replyEnvelope(const std::function<void(QXmlStreamWriter&)>& body);

} // namespace tarvik::devservices
