/*
 * Reads byte strings through THTTPRIO over a transport that needs no network, and turns each
 * outcome into one text that can be compared. readReply builds a fresh THTTPRIO and
 * ReplayTransport for each reading and renders either the parsed tree or the failure it caught.
 * readUntrustedReply reads the same bytes three times, changing first the chunking and then the
 * status, and compares the texts.
 */
#include "SoapReplyFuzz.h"

#include "platform/soap/THTTPRIO.h"

#include <algorithm>
#include <memory>

namespace tarvik::soap {

namespace {

// Elements whose text the readers of the document services take as bytes.
const QSet<QString> kBinaryElements = {QStringLiteral("ObjectFile"), QStringLiteral("data")};

// Hands a fixed reply to the sink, in chunks of the sizes a small generator picks.
class ReplayTransport : public HttpTransport {
public:
    ReplayTransport(QByteArrayView reply, int status, quint32 cutSeed)
        : m_reply(reply), m_status(status), m_cutSeed(cutSeed) {}

    HttpStatus send(const HttpRequest&, const BodySink& sink) override {
        quint32 state = m_cutSeed;
        qsizetype pos = 0;
        while (pos < m_reply.size()) {
            qsizetype chunk = m_reply.size() - pos;
            // Seed 0 leaves the chunk at the whole rest, so the loop runs once. An empty reply
            // never calls the sink.
            if (m_cutSeed != 0) {
                // The state wraps at 32 bits and its top four bits choose the size: 12 gives 1 +
                // 12 % 9 = 4. The minimum keeps the last chunk inside the reply.
                state = state * 1664525u + 1013904223u;
                chunk = std::min<qsizetype>(chunk, 1 + (state >> 28) % 9);
            }
            try {
                // The sink ends a reading early by throwing StopReply. The rest is then not
                // delivered, and the last member of the status is true.
                sink(m_reply.sliced(pos, chunk));
            } catch (const StopReply&) {
                return {m_status, reason(), true};
            }
            pos += chunk;
        }
        return {m_status, reason(), false};
    }

private:
    QString reason() const {
        return m_status == 200 ? QStringLiteral("OK") : QStringLiteral("Error");
    }

    // Only a view, so the caller's bytes must outlive the call.
    QByteArrayView m_reply;
    int m_status;
    quint32 m_cutSeed;
};

// Writes the element before its children, recursively, with the binary content in hexadecimal so
// that it stays printable.
void describe(const XmlElement& e, QString& out) {
    out += QStringLiteral("<%1|%2|%3").arg(e.namespaceUri, e.name, e.xsiType);
    if (e.nil) {
        out += QStringLiteral("|nil");
    }
    for (const auto& [key, value] : e.attributes) {
        out += QStringLiteral(" %1=%2").arg(key, value);
    }
    out += QStringLiteral(">%1#%2").arg(e.text, QString::fromLatin1(e.binary.toHex()));
    for (const auto& c : e.children) {
        describe(*c, out);
    }
    out += QStringLiteral("</>");
}

} // namespace

QString readReply(QByteArrayView reply, int status, quint32 cutSeed) {
    THTTPRIO rio(std::make_shared<ReplayTransport>(reply, status, cutSeed));
    rio.setUrl(QStringLiteral("http://servicio.invalid/documentos"));
    THTTPRIO::Call call;
    call.soapAction = QStringLiteral("urn:documentos/Leer");
    // ReplayTransport ignores the request, so this body has no effect on the reply.
    call.body = [](QXmlStreamWriter& writer) {
        writeTextElement(writer, QStringLiteral("Leer"), QStringLiteral("1"));
    };
    call.binaryElements = kBinaryElements;
    try {
        const SoapReply read = rio.invoke(call);
        QString out = QStringLiteral("ok ");
        describe(*read.envelope, out);
        if (read.body) {
            out += QStringLiteral(" body ") + read.body->name;
        }
        return out;
    } catch (const ESoapFault& e) {
        return QStringLiteral("fault %1 %2").arg(e.faultCode(), e.message());
    } catch (const ESoapReplyError& e) {
        return QStringLiteral("reply error %1").arg(e.message());
    } catch (const ETransportError& e) {
        return QStringLiteral("transport error %1").arg(e.message());
    }
}

QString readUntrustedReply(QByteArrayView reply) {
    const QString whole = readReply(reply, 200, 0);
    // The seed depends only on the length, so a failing input is cut the same way when replayed.
    // The final | 1u keeps it from being 0, which would mean no cutting.
    const QString cut = readReply(reply, 200, quint32(reply.size()) * 2654435761u | 1u);
    // Where the reader stood when the bytes went wrong may word an error differently.
    const QString kReplyError = QStringLiteral("reply error ");
    const bool bothUnreadable = whole.startsWith(kReplyError) && cut.startsWith(kReplyError);
    if (whole != cut && !bothUnreadable) {
        return QStringLiteral("whole: %1\ncut: %2").arg(whole, cut);
    }
    // Behind an error status only a fault may still be reported as such.
    const QString failed = readReply(reply, 500, 0);
    const bool fault = whole.startsWith(u"fault ");
    // A fault must give the same text under both statuses; whatever else was read under 200 must
    // become a transport error under 500.
    if (fault ? failed != whole : !failed.startsWith(u"transport error ")) {
        return QStringLiteral("status 200: %1\nstatus 500: %2").arg(whole, failed);
    }
    return {};
}

} // namespace tarvik::soap
