#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>
#include <memory>
#include <utility>
#include <vector>

namespace tarvik::soap {

// One element of a parsed SOAP message. Base64 elements named to the reader keep their
// decoded bytes in binary() and no text.
class XmlElement {
public:
    QString namespaceUri;
    QString name;
    QString text;
    QByteArray binary;
    bool nil = false;
    QString xsiType;                               // local part of the xsi:type attribute
    QList<std::pair<QString, QString>> attributes; // local name and value
    std::vector<std::unique_ptr<XmlElement>> children;

    QString attribute(QStringView localName) const;

    // The first child with this local name, or null.
    const XmlElement* child(QStringView localName) const;
    const XmlElement* child(QStringView ns, QStringView localName) const;
    const XmlElement* firstChild() const {
        return children.empty() ? nullptr : children.front().get();
    }
};

// Bounds on a document read from a peer, so a hostile one cannot take the memory: its size,
// its element count and the bytes decoded from its base64 elements.
struct XmlLimits {
    qint64 maxDocumentBytes = 400LL * 1024 * 1024;
    qint64 maxElements = 100'000;
    qint64 maxDecodedBytes = 256LL * 1024 * 1024;
};

// Builds an XmlElement tree from a document fed in pieces. The text of the elements named as
// binary is decoded from base64 as it streams by, without ever being held as text.
class XmlTreeReader {
public:
    explicit XmlTreeReader(QSet<QString> binaryElements = {}, XmlLimits limits = {});
    ~XmlTreeReader();
    XmlTreeReader(const XmlTreeReader&) = delete;
    XmlTreeReader& operator=(const XmlTreeReader&) = delete;

    void feed(QByteArrayView data);
    // Ends the document. Returns the root element, or null when the document is not complete
    // well-formed XML; errorString() then says why.
    std::unique_ptr<XmlElement> finish();
    bool hasError() const { return !m_error.isEmpty(); }
    const QString& errorString() const { return m_error; }
    // The document was refused for passing one of its limits, not for its form.
    bool limitExceeded() const { return m_overLimit; }

    static constexpr int kMaxDepth = 64;

private:
    void pump();
    void decodeBinaryText(QByteArrayView text);
    void fail(const QString& message);

    bool checkDecoded();

    QXmlStreamReader m_reader;
    QSet<QString> m_binaryElements;
    XmlLimits m_limits;
    qint64 m_fed = 0;
    qint64 m_elements = 0;
    bool m_overLimit = false;
    qint64 m_decodedBefore = 0; // bytes of the base64 elements already ended
    std::unique_ptr<XmlElement> m_root;
    std::vector<XmlElement*> m_open;
    bool m_binaryText = false;
    bool m_ended = false;
    QString m_error;
    class Base64Decoder;
    std::unique_ptr<Base64Decoder> m_decoder;
};

// Parses a whole document held in memory.
std::unique_ptr<XmlElement> parseXml(QByteArrayView data, QSet<QString> binaryElements = {},
                                     QString* error = nullptr, XmlLimits limits = {});

} // namespace tarvik::soap
