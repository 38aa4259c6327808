/*
 * Checks the SOAP client from both ends: the XML it writes and reads, and the HTTP calls it makes
 * to real peers on loopback. The first tests call buildEnvelope, xsdDouble, XmlTreeReader and
 * parseXml directly. The later ones give a THTTPRIO a peer's URL, and often options too, run
 * invoke, and compare the reply tree or the exception's exact Spanish message. Envelopes are
 * compared through canonicalXml, so a different choice of prefixes does not fail a test. The peer
 * has to exist before the call because its URL goes into setUrl and into the expected message.
 */
#include "platform/soap/SoapWriter.h"
#include "platform/soap/THTTPRIO.h"
#include "platform/soap/XmlElement.h"

#include "SoapTestPeer.h"

#include <QLocale>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace tarvik::soap {
namespace {

using soaptest::canonicalXml;
using soaptest::envelope;

// A header with one filled and one empty element. The empty QString for B must still produce an
// element, which the envelope test expects as an empty h:B.
class TwoElements : public TSOAPHeader {
public:
    void ObjectToSOAP(QXmlStreamWriter& header) const override {
        writeTextElement(header, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("urn:h"));
        writeTextElement(header, QStringLiteral("B"), QString(), QStringLiteral("urn:h"));
    }
};

TEST(SoapEnvelope, HeadersGoDirectlyUnderHeaderAndBodyIsTheCallersElement) {
    TwoElements header;
    const QByteArray request = buildEnvelope({&header}, [](QXmlStreamWriter& w) {
        writeStart(w, QStringLiteral("Op"), QStringLiteral("urn:op"));
        // The explicit length 3 is needed because the data begins with a zero byte, which would
        // end a C string at once. The bytes 00 01 ff encode to AAH/, the text expected below.
        writeBase64Element(w, QStringLiteral("Data"), QByteArray("\x00\x01\xff", 3));
        writeNilElement(w, QStringLiteral("Nothing"));
        w.writeEndElement();
    });
    // The expected text picks its own prefixes, e, x and h, and so pins down namespaces and
    // structure but not the spelling of the writer's output.
    const QByteArray expected =
        "<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/'"
        " xmlns:x='http://www.w3.org/2001/XMLSchema-instance'><e:Header>"
        "<A xmlns='urn:h'>1</A><h:B xmlns:h='urn:h'/></e:Header><e:Body>"
        "<Op xmlns='urn:op'><Data>AAH/</Data><Nothing x:nil='true'/></Op></e:Body></e:Envelope>";
    EXPECT_EQ(canonicalXml(request), canonicalXml(expected));
    // Checked on the raw bytes because canonicalXml leaves the XML declaration out of its result.
    EXPECT_TRUE(request.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST(SoapEnvelope, NoHeaderElementWithoutHeaders) {
    const QByteArray request = buildEnvelope({}, [](QXmlStreamWriter& w) {
        writeStart(w, QStringLiteral("Op"), QStringLiteral("urn:op"));
        w.writeEndElement();
    });
    // A search of the raw bytes is enough here, since neither the operation's name nor its
    // namespace contains the word.
    EXPECT_FALSE(request.contains("Header"));
}

TEST(XsdValues, NumbersUseThePointWhateverTheLocale) {
    // German writes a decimal comma, so a conversion that followed the default locale would give
    // 1,5 and fail. The setting holds for the whole process and is put back after the loop.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The cases around 1e15 mark where the form changes: 999999999999999, with fifteen digits, is
    // written out in full, while 1e15 becomes 1e+15.
    const struct {
        double value;
        const char* text;
    } cases[] = {{12345678901.0, "12345678901"},
                 {999999999999999.0, "999999999999999"},
                 {-42.0, "-42"},
                 {1.5, "1.5"},
                 {-0.25, "-0.25"},
                 {0.1, "0.1"},
                 {1e15, "1e+15"},
                 {0.0, "0"}};
    for (const auto& c : cases) {
        // EXPECT, not ASSERT: a fatal failure would leave the test before the locale is restored,
        // and later tests would run with the German one.
        EXPECT_EQ(xsdDouble(c.value), QString::fromLatin1(c.text)) << c.text;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(XmlTreeReader, Base64DecodesTheSameInAnyPiecesAndSkipsLineBreaks) {
    // 100003 is one more than a multiple of three, so the encoded text ends in two padding
    // characters and the end of the data is tested too.
    QByteArray bytes(100'003, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char& b : bytes) {
        b = static_cast<char>(generator.bounded(256));
    }
    QByteArray base64 = bytes.toBase64();
    for (qsizetype i = 76; i < base64.size(); i += 78) {
        base64.insert(i, i % 3 == 0 ? "&#13;\n" : "\r\n");
    }
    const QByteArray document = "<r><Bin>" + base64 + "</Bin><t>a&amp;b</t></r>";
    // Pieces of 1 and 7 bytes cut tags, the &amp; entity and groups of four base64 characters at
    // arbitrary places. The last size feeds the document in one go.
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), document.size()}) {
        XmlTreeReader reader({QStringLiteral("Bin")});
        for (qsizetype pos = 0; pos < document.size(); pos += piece) {
            reader.feed(
                QByteArrayView(document).sliced(pos, std::min(piece, document.size() - pos)));
        }
        const auto root = reader.finish();
        // Fatal, because the lines below dereference root.
        ASSERT_TRUE(root) << reader.errorString().toStdString();
        EXPECT_EQ(root->child(u"Bin")->binary, bytes) << piece;
        // Content of an element named in the reader's list goes to binary and leaves text empty;
        // other elements, such as t, keep their text.
        EXPECT_TRUE(root->child(u"Bin")->text.isEmpty());
        EXPECT_EQ(root->child(u"t")->text, QStringLiteral("a&b"));
    }
}

TEST(XmlTreeReader, RejectsWhatIsNotBase64OrNotWellFormed) {
    // The first four cases break base64 in different ways: a character outside the alphabet, data
    // after padding, a group cut short, and a child element inside the data. The rest are an
    // unclosed document, an empty one and one with a DTD.
    const struct {
        const char* document;
        const char* error;
    } cases[] = {
        {"<r><Bin>AA*A</Bin></r>", "El elemento Bin no contiene base64 válido"},
        {"<r><Bin>AAA=AAAA</Bin></r>", "El elemento Bin no contiene base64 válido"},
        {"<r><Bin>A</Bin></r>", "El elemento Bin no contiene base64 válido"},
        {"<r><Bin><x/></Bin></r>", "El elemento Bin no contiene base64 válido"},
        {"<r><a>", "El mensaje está incompleto"},
        {"", "El mensaje está vacío o no es XML"},
        {"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", "El mensaje no puede declarar un DTD"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by the previous case cannot satisfy this
        // one.
        QString error;
        EXPECT_FALSE(parseXml(QByteArray(c.document), {QStringLiteral("Bin")}, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.document;
    }
}

TEST(XmlTreeReader, NilAndTypeAttributes) {
    const auto root =
        parseXml("<r xmlns:i='http://www.w3.org/2001/XMLSchema-instance'><a i:nil='true'/>"
                 "<b i:type='q:string'>x</b></r>");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->child(u"a")->nil);
    EXPECT_FALSE(root->child(u"b")->nil);
    // The prefix of the type name is dropped, so q:string is reported as string. The prefix q is
    // not declared in the document, and that does not stop the reading.
    EXPECT_EQ(root->child(u"b")->xsiType, QStringLiteral("string"));
}

// GoogleTest builds a new fixture for each test, so requests recorded by the peer do not carry
// over from one test to the next.
class SoapCallTest : public ::testing::Test {
protected:
    THTTPRIO::Call call() const {
        THTTPRIO::Call c;
        c.soapAction = QStringLiteral("urn:op/Op");
        c.body = [](QXmlStreamWriter& w) {
            writeStart(w, QStringLiteral("Op"), QStringLiteral("urn:op"));
            w.writeEndElement();
        };
        // Naming Bin here is what makes the reply's Bin arrive decoded in binary.
        c.binaryElements = {QStringLiteral("Bin")};
        return c;
    }
    soaptest::ScriptedPeer peer;
};

TEST_F(SoapCallTest, SendsActionContentTypeAndEnvelope) {
    peer.answer(200, envelope("<OpResponse xmlns='urn:op'><Bin>AAH/</Bin></OpResponse>"));
    THTTPRIO rio;
    rio.setUrl(peer.url());
    const SoapReply reply = rio.invoke(call());
    ASSERT_TRUE(reply.body);
    EXPECT_EQ(reply.body->name, QStringLiteral("OpResponse"));
    EXPECT_EQ(reply.body->child(u"Bin")->binary, QByteArray("\x00\x01\xff", 3));
    // The action is sent inside double quotes, although the call gives it without them.
    EXPECT_EQ(peer.lastSoapAction(), QByteArray("\"urn:op/Op\""));
    EXPECT_EQ(peer.lastContentType(), QByteArray("text/xml; charset=utf-8"));
    EXPECT_EQ(canonicalXml(peer.lastBody()),
              canonicalXml("<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'>"
                           "<s:Body><Op xmlns='urn:op'/></s:Body></s:Envelope>"));
}

TEST_F(SoapCallTest, HeadersGoWithTheNextCallOnly) {
    peer.answer(200, envelope("<OpResponse xmlns='urn:op'/>"));
    // Declared before rio and so destroyed after it: the header object is alive for as long as rio
    // could refer to it.
    TwoElements header;
    THTTPRIO rio;
    rio.setUrl(peer.url());
    rio.sendHeader(header);
    rio.invoke(call());
    EXPECT_TRUE(peer.lastBody().contains("Header"));
    // Same rio, same call, no new sendHeader: the first invoke must have used up the header.
    rio.invoke(call());
    EXPECT_FALSE(peer.lastBody().contains("Header"));
}

TEST_F(SoapCallTest, FailingRepliesRaiseWithTheirMessage) {
    const QString url = peer.url();
    // The kind says which of the three exception types must arrive. A Fault in the body wins over
    // the HTTP status, as the 500 and 200 fault cases show; without one, a 500 or 404 is a
    // transport error, and a 200 with an unusable body is a reply error.
    const struct {
        int status;
        QByteArray body;
        std::string contentType;
        const char* kind;
        QString message;
    } cases[] = {
        {500,
         envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>Llave no válida"
                  "</faultstring></s:Fault>"),
         "text/xml", "fault", QStringLiteral("Llave no válida")},
        {200, envelope("<s:Fault><faultcode>s:Server</faultcode></s:Fault>"), "text/xml", "fault",
         QStringLiteral("El servicio respondió con un error SOAP sin descripción")},
        {500, "<html>Internal error</html>", "text/html", "transport",
         QStringLiteral("Error HTTP 500 Internal Server Error en ") + url},
        {404, "", "text/plain", "transport", QStringLiteral("Error HTTP 404 Not Found en ") + url},
        {200, "<s:Envelope", "text/xml", "reply",
         QStringLiteral("La respuesta de %1 no es XML válido: El mensaje está vacío o no es XML")
             .arg(url)},
        {200, "<Other/>", "text/xml", "reply",
         QStringLiteral("La respuesta de %1 no es un sobre SOAP").arg(url)},
        {200, envelope("<OpResponse xmlns='urn:op'><Bin>@@@@</Bin></OpResponse>"), "text/xml",
         "reply",
         QStringLiteral("La respuesta de %1 no es XML válido: El elemento Bin no contiene base64 "
                        "válido")
             .arg(url)},
    };
    for (const auto& c : cases) {
        peer.answer(c.status, c.body, c.contentType);
        THTTPRIO rio;
        rio.setUrl(url);
        try {
            rio.invoke(call());
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no exception for " << c.body.toStdString();
        } catch (const ESoapFault& e) {
            EXPECT_STREQ(c.kind, "fault");
            EXPECT_EQ(e.message(), c.message);
        } catch (const ETransportError& e) {
            EXPECT_STREQ(c.kind, "transport");
            EXPECT_EQ(e.message(), c.message);
        } catch (const ESoapReplyError& e) {
            EXPECT_STREQ(c.kind, "reply");
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(SoapTransport, UnreachablePeerRaisesTheConnectionError) {
    const QString url = soaptest::unreachableUrl();
    THTTPRIO rio;
    rio.setUrl(url);
    try {
        // The braces fill soapAction, the body writer and binaryElements in that order. The last
        // two stay empty because the call ends before a reply could be read.
        rio.invoke({QStringLiteral("a"), {}, {}});
        FAIL() << "no exception";
    } catch (const ETransportError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Error de comunicación con %1: Couldn't connect to server").arg(url));
    }
}

TEST(SoapTransport, APeerThatNeverAnswersFailsAtTheTotalTimeOut) {
    soaptest::SilentPeer silent;
    THTTPRIO rio;
    rio.setUrl(silent.url());
    // The kernel completes the connection for the silent peer, so the failure comes from waiting
    // for an answer and not from connecting.
    rio.setOptions({1'000, 300});
    try {
        rio.invoke({QStringLiteral("a"), {}, {}});
        FAIL() << "no exception";
    } catch (const ETransportError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Error de comunicación con %1: Timeout was reached").arg(silent.url()));
    }
}

TEST(SoapTransport, DefaultLimitsAreSet) {
    // The decoded limit fits inside the reply limit: 256 MiB of data take about 342 MiB as base64,
    // under the 400 MiB allowed. EmptyElementsStopAtTheElementLimit relies on the 100000 elements,
    // so a new default must be changed there as well.
    const CallOptions options;
    EXPECT_EQ(options.connectTimeoutMs, 10'000);
    EXPECT_EQ(options.stallTimeoutMs, 60'000);
    EXPECT_EQ(options.totalTimeoutMs, 3'600'000);
    EXPECT_EQ(options.maxReplyBytes, 400LL * 1024 * 1024);
    EXPECT_EQ(options.maxElements, 100'000);
    EXPECT_EQ(options.maxDecodedBytes, 256LL * 1024 * 1024);
}

struct LimitCase {
    // Becomes part of the test's name, so it must be unique in the list and made of characters
    // GoogleTest accepts in names.
    const char* name;
    QByteArray document;
    // In order: bytes of the document, number of elements, bytes of decoded data.
    XmlLimits limits;
    const char* error; // empty when the document is read
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LimitCase. It prints the row's name in place of a dump of the struct's bytes.
void PrintTo(const LimitCase& row, std::ostream* os) {
    *os << row.name;
}

class XmlLimitTest : public ::testing::TestWithParam<LimitCase> {};

QByteArray repeated(const QByteArray& piece, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

TEST_P(XmlLimitTest, DocumentsPastALimitAreRefusedWhateverThePieces) {
    for (const qsizetype piece : {qsizetype(7), GetParam().document.size()}) {
        XmlTreeReader reader({QStringLiteral("Bin")}, GetParam().limits);
        // Feeding goes on after a limit is passed, so the reader must keep its first error through
        // the later pieces. In DocumentSize, 207 bytes in sevens, the limit of 100 is crossed by
        // the fifteenth piece and fifteen more follow.
        for (qsizetype at = 0; at < GetParam().document.size(); at += piece) {
            reader.feed(QByteArrayView(GetParam().document)
                            .sliced(at, std::min(piece, GetParam().document.size() - at)));
        }
        const auto root = reader.finish();
        if (*GetParam().error == 0) {
            EXPECT_TRUE(root) << reader.errorString().toStdString();
            EXPECT_FALSE(reader.limitExceeded());
        } else {
            EXPECT_FALSE(root);
            // limitExceeded separates a document refused for its size from one that is malformed;
            // both give a null root.
            EXPECT_TRUE(reader.limitExceeded());
            EXPECT_EQ(reader.errorString(), QString::fromUtf8(GetParam().error));
        }
    }
}

// Twenty bytes become 28 base64 characters, so the rows below can tell whether decoded bytes or
// characters are counted.
const QByteArray kTwentyBytes = QByteArray(20, 'x').toBase64();

// The limits are inclusive and the root counts as an element: r with nine a makes ten and passes,
// with ten a it makes eleven and fails. Decoded bytes add up over the document: two Bin of 20
// bytes fit a limit of 40 but not 30, though either alone would.
INSTANTIATE_TEST_SUITE_P(
    Limits, XmlLimitTest,
    ::testing::Values(
        LimitCase{"TenElementsFit", "<r>" + repeated("<a/>", 9) + "</r>", {1000, 10, 1000}, ""},
        LimitCase{"ElevenElementsDoNot",
                  "<r>" + repeated("<a/>", 10) + "</r>",
                  {1000, 10, 1000},
                  "El mensaje trae más de 10 elementos"},
        LimitCase{"DecodedBytesFit",
                  "<r><Bin>" + kTwentyBytes + "</Bin><Bin>" + kTwentyBytes + "</Bin></r>",
                  {1000, 10, 40},
                  ""},
        LimitCase{"DecodedBytesCountOverEveryElement",
                  "<r><Bin>" + kTwentyBytes + "</Bin><Bin>" + kTwentyBytes + "</Bin></r>",
                  {1000, 10, 30},
                  "El mensaje trae más de 30 bytes de datos"},
        LimitCase{"DocumentSize",
                  "<r>" + QByteArray(200, ' ') + "</r>",
                  {100, 10, 10},
                  "El mensaje supera el tamaño máximo de 100 bytes"}),
    [](const ::testing::TestParamInfo<LimitCase>& row) { return std::string(row.param.name); });

const QByteArray kReplyStart = "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'>"
                               "<s:Body><R xmlns='urn:x'><Bin>";
const QByteArray kReplyEnd = "</Bin></R></s:Body></s:Envelope>";

THTTPRIO::Call binaryCall() {
    return {QStringLiteral("urn:x/Op"),
            [](QXmlStreamWriter& w) {
                writeStart(w, QStringLiteral("Op"), QStringLiteral("urn:x"));
                w.writeEndElement();
            },
            {QStringLiteral("Bin")}};
}

// The message of the exception the call raises, with its kind.
QString failureOf(THTTPRIO& rio) {
    try {
        rio.invoke(binaryCall());
    } catch (const ETransportError& e) {
        return QStringLiteral("transport: ") + e.message();
    } catch (const ESoapReplyError& e) {
        return QStringLiteral("reply: ") + e.message();
    }
    // Returned as text so that a call that unexpectedly succeeds shows up plainly in the failed
    // comparison.
    return QStringLiteral("no failure");
}

// The parameter is the peer's withLength: true announces the size in Content-Length, false sends
// chunks, where the size is known only as the bytes arrive.
class LongReplyTest : public ::testing::TestWithParam<bool> {};

TEST_P(LongReplyTest, AnOverLongReplyIsStoppedByTheTransport) {
    // QUJD is base64 for ABC, and 32 MiB is a multiple of four, so the content is valid throughout
    // and the size is the only reason to refuse it.
    soaptest::StreamingPeer peer({kReplyStart, "QUJD", 32 * 1024 * 1024, kReplyEnd, GetParam()});
    THTTPRIO rio;
    rio.setUrl(peer.url());
    CallOptions options;
    options.maxReplyBytes = 1024 * 1024;
    rio.setOptions(options);
    EXPECT_EQ(failureOf(rio),
              QStringLiteral("transport: La respuesta de %1 supera el tamaño máximo de 1048576 "
                             "bytes")
                  .arg(peer.url()));
    // Half the total is a loose bound on purpose: sentBytes also counts bytes that were still in
    // socket buffers when the client gave up.
    EXPECT_LT(peer.sentBytes(), peer.totalBytes() / 2);
}

TEST_P(LongReplyTest, AfterAParseErrorTheDownloadStops) {
    // The second < breaks the XML right after the Body tag. The 32 MiB that follow stay below the
    // default reply limit, so the parse error has to be what stops the download.
    soaptest::StreamingPeer peer({"<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'>"
                                  "<s:Body><<",
                                  "x", 32 * 1024 * 1024, "", GetParam()});
    THTTPRIO rio;
    rio.setUrl(peer.url());
    // Just the beginning is compared, since the parser's own description of the error follows it.
    EXPECT_TRUE(failureOf(rio).startsWith(
        QStringLiteral("reply: La respuesta de %1 no es XML válido: ").arg(peer.url())));
    EXPECT_LT(peer.sentBytes(), peer.totalBytes() / 2);
}

// Eight megabytes of empty elements once took hundreds of megabytes of memory.
TEST_P(LongReplyTest, EmptyElementsStopAtTheElementLimit) {
    // At four bytes an element, 32 MiB hold over eight million of them. The default limit of
    // 100000 is passed after some 400 kB, long before the reply limit matters.
    soaptest::StreamingPeer peer(
        {"<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body><R>", "<a/>",
         32 * 1024 * 1024, "</R></s:Body></s:Envelope>", GetParam()});
    THTTPRIO rio;
    rio.setUrl(peer.url());
    // The kind is reply, not transport, because the reader sets this limit off, unlike the byte
    // limit above.
    EXPECT_EQ(failureOf(rio),
              QStringLiteral("reply: La respuesta de %1 se rechazó: El mensaje trae más de 100000 "
                             "elementos")
                  .arg(peer.url()));
    EXPECT_LT(peer.sentBytes(), peer.totalBytes() / 2);
}

INSTANTIATE_TEST_SUITE_P(Framing, LongReplyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "WithLength" : "Chunked");
                         });

TEST(SoapTransport, AStalledPeerFailsAtTheStallLimit) {
    soaptest::StreamingPeer::Script script{kReplyStart, "QUJD", 1024 * 1024, kReplyEnd};
    // The peer sends 100 KiB of the 1 MiB and then holds the connection open without sending more.
    script.stallAfter = 100 * 1024;
    soaptest::StreamingPeer peer(script);
    THTTPRIO rio;
    rio.setUrl(peer.url());
    CallOptions options;
    // Zero turns the overall limit off, so the stall limit is what can end this call.
    options.totalTimeoutMs = 0;
    options.stallTimeoutMs = 1'000;
    rio.setOptions(options);
    EXPECT_EQ(failureOf(rio),
              QStringLiteral("transport: Error de comunicación con %1: no llegaron datos en 1 s")
                  .arg(peer.url()));
}

// A slow link that keeps delivering is not cut short by the stall limit; the overall limit,
// a setting, still ends it.
TEST(SoapTransport, ASlowSteadyDownloadRunsPastTheStallLimit) {
    soaptest::StreamingPeer::Script script{kReplyStart, "QUJD", 8 * 1024, kReplyEnd};
    // The reply is just over 8 KiB, which makes nine pieces with 250 ms before each. The download
    // takes at least 2.25 s, well past the stall limit of 1 s, yet no gap comes near that limit.
    script.pieceBytes = 1024;
    script.pauseMs = 250;
    {
        // The script is copied into the peer, so the second run can use it again. The block ends
        // this peer before the next one starts.
        soaptest::StreamingPeer peer(script);
        THTTPRIO rio;
        rio.setUrl(peer.url());
        CallOptions options;
        options.totalTimeoutMs = 0;
        options.stallTimeoutMs = 1'000;
        rio.setOptions(options);
        const SoapReply reply = rio.invoke(binaryCall());
        ASSERT_NE(reply.body, nullptr);
        // 8 KiB of QUJD are 2048 groups of four characters, each decoding to ABC.
        EXPECT_EQ(reply.body->child(u"Bin")->binary, repeated("ABC", 2 * 1024));
    }
    soaptest::StreamingPeer peer(script);
    THTTPRIO rio;
    rio.setUrl(peer.url());
    CallOptions options;
    // 700 ms fall between the second and third pieces, at 500 and 750 ms, and come before the
    // stall limit could be reached, so the message must be that of the overall limit.
    options.totalTimeoutMs = 700;
    options.stallTimeoutMs = 1'000;
    rio.setOptions(options);
    EXPECT_EQ(failureOf(rio),
              QStringLiteral("transport: Error de comunicación con %1: Timeout was reached")
                  .arg(peer.url()));
}

TEST(SoapTransport, OnlyHttpAndHttpsAreSpoken) {
    THTTPRIO rio;
    rio.setUrl(QStringLiteral("file:///etc/passwd"));
    // The type matters: a file that had been read would be refused as a reply that is not XML,
    // with ESoapReplyError, which is not an ETransportError.
    EXPECT_THROW(rio.invoke({QStringLiteral("a"), {}, {}}), ETransportError);
}

} // namespace
} // namespace tarvik::soap
