/*
 * Builds a tree of elements from an XML message that arrives in pieces, turning the base64
 * elements into bytes on the way. feed() cuts the input at markup: text right after a base64 start
 * tag goes straight to the decoder, the rest goes to Qt's stream reader, whose tokens pump() turns
 * into nodes. Both paths meet in the stack of open elements, whose top receives the text or bytes.
 * The first failure is kept and stops further work, so a caller can feed every piece and then call
 * finish() for the tree or null.
 */
#include "platform/soap/XmlElement.h"

#include "platform/soap/SoapTypes.h"

#include <algorithm>
#include <array>

namespace tarvik::soap {

namespace {

// Text outside base64 elements is small in every message we read; this bounds a hostile one.
constexpr qsizetype kMaxText = 16 * 1024 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Compares the local name alone, so children of different namespaces match alike. The pointer
// still belongs to this element and dies with it.
const XmlElement* XmlElement::child(QStringView localName) const {
    for (const auto& c : children) {
        if (c->name == localName) {
            return c.get();
        }
    }
    return nullptr;
}

// Names are stored without their namespace, so of two attributes sharing a local name the first in
// document order is returned. An absent attribute reads as an empty string.
QString XmlElement::attribute(QStringView localName) const {
    for (const auto& [key, value] : attributes) {
        if (key == localName) {
            return value;
        }
    }
    return {};
}

const XmlElement* XmlElement::child(QStringView ns, QStringView localName) const {
    for (const auto& c : children) {
        if (c->name == localName && c->namespaceUri == ns) {
            return c.get();
        }
    }
    return nullptr;
}

// Decodes base64 text arriving in pieces straight into the element's bytes, in one pass.
class XmlTreeReader::Base64Decoder {
public:
    // The decoder appends to out without owning it, so the byte array must stay in place until the
    // decoder is gone.
    explicit Base64Decoder(QByteArray* out) : m_out(out) {}

    // Raw document text: blanks and character references to blanks are skipped. Runs of
    // plain base64 letters are decoded four at a time: this is the path of a large document.
    bool addRaw(QByteArrayView text) {
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            // Once a '=' has been seen, letters must go through addChar(), which refuses them; the
            // fast path does not look at padding.
            if (!m_inReference && m_padding == 0) {
                const char* run = p;
                while (run < end && sextet(*run) >= 0) {
                    ++run;
                }
                if (run > p) {
                    addRun(p, run);
                    p = run;
                    continue;
                }
            }
            const char c = *p++;
            // A reference may be split between two pieces, so its characters are collected in a
            // member until the ';' arrives. The '&' itself is not stored: "&#13;" is compared as
            // "#13;".
            if (m_inReference) {
                m_reference.append(c);
                if (c == ';') {
                    m_inReference = false;
                    static const QList<QByteArray> blanks = {"#13;", "#10;", "#9;",  "#32;",
                                                             "#xD;", "#xA;", "#x9;", "#x20;",
                                                             "#xd;", "#xa;"};
                    if (!blanks.contains(m_reference)) {
                        return false;
                    }
                    m_reference.clear();
                } else if (m_reference.size() > 6) {
                    // The longest accepted reference has five characters, so seven without a ';'
                    // cannot become one; this also keeps the buffer short.
                    return false;
                }
                continue;
            }
            if (c == '&') {
                m_inReference = true;
                continue;
            }
            if (!addChar(c)) {
                return false;
            }
        }
        return true;
    }

    // Text already resolved by the XML reader (CDATA, references).
    bool addResolved(QStringView text) {
        for (const QChar c : text) {
            // The range test must come before the cast: U+0141 cut down to one byte would be 0x41
            // and pass as the letter A.
            if (c.unicode() > 0x7f || !addChar(static_cast<char>(c.unicode()))) {
                return false;
            }
        }
        return true;
    }

    // Unpadded endings of two or three letters are accepted; a lone letter is not.
    bool finish() {
        // A lone letter carries six bits, less than a byte. Padding that leaves the quad open, as
        // in "QQ=", is refused too.
        if (m_inReference || m_quadLength == 1 || (m_padding > 0 && m_quadLength != 0)) {
            return false;
        }
        if (m_quadLength > 1) {
            // Two letters give one byte and three give two: "QUI" ends as the bytes of "AB". The
            // empty places are filled with zero bits, which are not written out.
            const int bytes = m_quadLength - 1;
            while (m_quadLength < 4) {
                m_quad[m_quadLength++] = 0;
            }
            emitQuad(bytes);
        }
        return true;
    }

private:
    static int sextet(char c) {
        // Built on the first call; -1 marks each character outside the alphabet. The index is cast
        // to unsigned because a plain char may be negative.
        static const std::array<qint8, 256> table = [] {
            std::array<qint8, 256> t{};
            t.fill(-1);
            const char* letters =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            for (int i = 0; i < 64; ++i) {
                t[static_cast<unsigned char>(letters[i])] = static_cast<qint8>(i);
            }
            return t;
        }();
        return table[static_cast<unsigned char>(c)];
    }

    void reserve(qsizetype more) {
        const qsizetype needed = m_out->size() + more;
        if (needed > m_out->capacity()) {
            // At least doubling the capacity keeps many small appends from copying the bytes each
            // time: with 3000 bytes full, three more reserve 6000.
            m_out->reserve(std::max(needed, m_out->capacity() * 2));
        }
    }

    void emitQuad(int bytes) {
        // Four 6-bit values make 24 bits, the first letter highest. For "QQ==" the values 16, 16,
        // 0, 0 give 0x410000, and with bytes at 1 just 0x41 is kept.
        const quint32 v = (quint32(m_quad[0]) << 18) | (quint32(m_quad[1]) << 12) |
                          (quint32(m_quad[2]) << 6) | quint32(m_quad[3]);
        const char out[3] = {char(v >> 16), char(v >> 8), char(v)};
        reserve(bytes);
        m_out->append(out, bytes);
        m_quadLength = 0;
    }

    // Letters only, no padding seen yet.
    void addRun(const char* p, const char* end) {
        // Finishes a quad left open by the previous piece, so that the block loop below starts on
        // a quad boundary. With three letters pending and a run of ten, one completes the quad,
        // eight decode as two blocks and one stays pending.
        while (m_quadLength > 0 && p < end) {
            m_quad[m_quadLength++] = sextet(*p++);
            if (m_quadLength == 4) {
                emitQuad(3);
            }
        }
        const qsizetype quads = (end - p) / 4;
        if (quads > 0) {
            reserve(quads * 3);
            const qsizetype old = m_out->size();
            // Growing once and writing through a pointer spares an append for each quad.
            m_out->resize(old + quads * 3);
            char* out = m_out->data() + old;
            for (qsizetype i = 0; i < quads; ++i, p += 4, out += 3) {
                const quint32 v = (quint32(sextet(p[0])) << 18) | (quint32(sextet(p[1])) << 12) |
                                  (quint32(sextet(p[2])) << 6) | quint32(sextet(p[3]));
                out[0] = char(v >> 16);
                out[1] = char(v >> 8);
                out[2] = char(v);
            }
        }
        while (p < end) {
            m_quad[m_quadLength++] = sextet(*p++);
        }
    }

    bool addChar(char c) {
        if (isBlank(c)) {
            return true;
        }
        // After the padded quad nothing but blanks may follow.
        if (m_ended) {
            return false;
        }
        if (c == '=') {
            // Padding fills the third or fourth place of the last quad only.
            if (m_quadLength < 2) {
                // With fewer than two letters the quad holds no whole byte, so "Q===" fails at its
                // first '='.
                return false;
            }
            ++m_padding;
            m_quad[m_quadLength++] = 0;
            if (m_quadLength == 4) {
                // Each '=' takes one byte off the three: "QUI=" gives two bytes, "QQ==" one.
                emitQuad(3 - m_padding);
                m_ended = true;
            }
            return true;
        }
        const int value = sextet(c);
        // A letter after '=' is refused even while the quad is still open, as in "QQ=Q".
        if (value < 0 || m_padding > 0) {
            return false;
        }
        m_quad[m_quadLength++] = value;
        if (m_quadLength == 4) {
            emitQuad(3);
        }
        return true;
    }

    QByteArray* m_out;
    // Values of the quad being collected. Between calls m_quadLength is 0 to 3, since a full quad
    // is written out at once.
    int m_quad[4] = {};
    int m_quadLength = 0;
    int m_padding = 0;
    bool m_ended = false;
    QByteArray m_reference;
    bool m_inReference = false;
};

XmlTreeReader::XmlTreeReader(QSet<QString> binaryElements, XmlLimits limits)
    : m_binaryElements(std::move(binaryElements)), m_limits(limits) {}

// Compares the bytes of the ended base64 elements plus those of the open one with the limit;
// reaching it exactly is allowed. It runs after a piece has been decoded, and the top of m_open
// must be the base64 element.
bool XmlTreeReader::checkDecoded() {
    if (m_decodedBefore + m_open.back()->binary.size() > m_limits.maxDecodedBytes) {
        m_overLimit = true;
        fail(QStringLiteral("El mensaje trae más de %1 bytes de datos")
                 .arg(m_limits.maxDecodedBytes));
        return false;
    }
    return true;
}

// Defined here because the header merely declares Base64Decoder, and deleting it through the
// unique_ptr needs the full type.
XmlTreeReader::~XmlTreeReader() = default;

void XmlTreeReader::fail(const QString& message) {
    // The first message wins, so a later failure does not hide the cause. A non-empty message is
    // also what hasError() tests.
    if (m_error.isEmpty()) {
        m_error = message;
    }
}

void XmlTreeReader::feed(QByteArrayView data) {
    if (hasError()) {
        return;
    }
    // The size is counted before anything is parsed, so the piece that crosses the limit is not
    // read at all.
    m_fed += data.size();
    if (m_fed > m_limits.maxDocumentBytes) {
        m_overLimit = true;
        fail(QStringLiteral("El mensaje supera el tamaño máximo de %1 bytes")
                 .arg(m_limits.maxDocumentBytes));
        return;
    }
    qsizetype pos = 0;
    while (pos < data.size() && !hasError()) {
        if (m_binaryText) {
            // The reader stands right after a base64 element's start tag: take its text here
            // up to the next markup, so the reader never accumulates it.
            const qsizetype lt = data.indexOf('<', pos);
            const qsizetype end = lt < 0 ? data.size() : lt;
            if (!m_decoder->addRaw(data.sliced(pos, end - pos))) {
                fail(QStringLiteral("El elemento %1 no contiene base64 válido")
                         .arg(m_open.back()->name));
                return;
            }
            if (!checkDecoded()) {
                return;
            }
            // The '<' is left unread, and the next turn gives it to the reader as the start of the
            // markup.
            pos = end;
            if (lt >= 0) {
                m_binaryText = false;
            }
            continue;
        }
        // Feeding up to each '>' means a start tag is never followed by its text in the
        // reader's buffer.
        const qsizetype gt = data.indexOf('>', pos);
        const qsizetype end = gt < 0 ? data.size() : gt + 1;
        // A '>' inside an attribute value or CDATA cuts the markup in two, which does no harm: the
        // reader reports a premature end and resumes with the next piece.
        m_reader.addData(data.sliced(pos, end - pos).toByteArray());
        pos = end;
        pump();
    }
}

void XmlTreeReader::pump() {
    while (!hasError()) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        switch (token) {
        case QXmlStreamReader::Invalid:
            // A premature end just means the buffer is used up; the reader carries on after the
            // next addData(). Every other error is final.
            if (m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                fail(m_reader.errorString());
            }
            return;
        case QXmlStreamReader::DTD:
            // Refusing the DTD also rules out entities declared in it, which could expand to far
            // more text than was sent.
            fail(QStringLiteral("El mensaje no puede declarar un DTD"));
            return;
        case QXmlStreamReader::StartElement: {
            // A live decoder means a base64 element is open, and such an element may not have
            // children.
            if (m_decoder) {
                fail(QStringLiteral("El elemento %1 no contiene base64 válido")
                         .arg(m_open.back()->name));
                return;
            }
            if (++m_elements > m_limits.maxElements) {
                m_overLimit = true;
                fail(QStringLiteral("El mensaje trae más de %1 elementos")
                         .arg(m_limits.maxElements));
                return;
            }
            // Checked before the push, so 64 open elements are accepted and the next level is
            // refused.
            if (m_open.size() >= kMaxDepth) {
                fail(QStringLiteral("El mensaje anida demasiados elementos"));
                return;
            }
            auto element = std::make_unique<XmlElement>();
            element->namespaceUri = m_reader.namespaceUri().toString();
            element->name = m_reader.name().toString();
            const QXmlStreamAttributes attributes = m_reader.attributes();
            for (const QXmlStreamAttribute& a : attributes) {
                element->attributes.append({a.name().toString(), a.value().toString()});
            }
            const QStringView nil =
                attributes.value(kSchemaInstanceNamespace, QLatin1String("nil"));
            element->nil = nil == u"true" || nil == u"1";
            QString type =
                attributes.value(kSchemaInstanceNamespace, QLatin1String("type")).toString();
            // "xsd:string" becomes "string". Without a colon indexOf() gives -1, so mid(0) keeps
            // the whole value.
            element->xsiType = type.mid(type.indexOf(u':') + 1);
            // Taken before the move below. The pointer stays valid because each element lives on
            // the heap, even when its parent's list of children grows.
            XmlElement* raw = element.get();
            if (m_open.empty()) {
                if (m_root) {
                    fail(QStringLiteral("El mensaje tiene más de un elemento raíz"));
                    return;
                }
                m_root = std::move(element);
            } else {
                m_open.back()->children.push_back(std::move(element));
            }
            m_open.push_back(raw);
            // Matches the local name in any namespace. Setting the flag makes feed() bypass the
            // reader for the text that follows.
            m_binaryText = m_binaryElements.contains(raw->name);
            if (m_binaryText) {
                m_decoder = std::make_unique<Base64Decoder>(&raw->binary);
            }
            break;
        }
        case QXmlStreamReader::Characters: {
            // Text outside the root element is dropped.
            if (m_open.empty()) {
                break;
            }
            XmlElement* top = m_open.back();
            if (m_decoder) {
                // Base64 reaches the reader when markup such as CDATA or a comment interrupted the
                // raw text; it continues in the same decoder, pending letters included.
                if (!m_decoder->addResolved(m_reader.text())) {
                    fail(QStringLiteral("El elemento %1 no contiene base64 válido").arg(top->name));
                    return;
                }
                if (!checkDecoded()) {
                    return;
                }
            } else {
                // Counts UTF-16 units for one element. Its text is joined across child elements,
                // so the sum is tested before each append.
                if (top->text.size() + m_reader.text().size() > kMaxText) {
                    fail(QStringLiteral("El mensaje trae un texto demasiado largo"));
                    return;
                }
                top->text.append(m_reader.text());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // Needed for an element written as <x/>: its start and end come in one pump, and
            // feed() would otherwise take the following text as base64.
            m_binaryText = false;
            if (m_decoder) {
                // finish() may still write the last one or two bytes, hence the second check of
                // the limit.
                if (!m_decoder->finish()) {
                    fail(QStringLiteral("El elemento %1 no contiene base64 válido")
                             .arg(m_open.back()->name));
                    return;
                }
                if (!checkDecoded()) {
                    return;
                }
                // The element's bytes move to the running total while it is still on top of the
                // stack; the pop must come after.
                m_decodedBefore += m_open.back()->binary.size();
                m_decoder.reset();
            }
            m_open.pop_back();
            break;
        case QXmlStreamReader::EndDocument:
            m_ended = true;
            break;
        default:
            break;
        }
    }
}

std::unique_ptr<XmlElement> XmlTreeReader::finish() {
    // Input that stopped early raises no error in pump(), so it is detected here. Having a root
    // tells a cut message from one with no element at all.
    if (!hasError() && !m_ended) {
        fail(m_root ? QStringLiteral("El mensaje está incompleto")
                    : QStringLiteral("El mensaje está vacío o no es XML"));
    }
    if (hasError()) {
        return nullptr;
    }
    // Ownership passes to the caller, so a second call returns null.
    return std::move(m_root);
}

std::unique_ptr<XmlElement> parseXml(QByteArrayView data, QSet<QString> binaryElements,
                                     QString* error, XmlLimits limits) {
    XmlTreeReader reader(std::move(binaryElements), limits);
    reader.feed(data);
    auto root = reader.finish();
    // Also written on success, when it clears whatever the caller's string held.
    if (error) {
        *error = reader.errorString();
    }
    return root;
}

} // namespace tarvik::soap
