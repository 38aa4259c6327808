// The WSDL written from the document-storage contract, read by a standard SOAP client
// (zeep): the request it builds for an operation is the one our proxy sends.
#include "loginterface/docservices/SMTOMServiceManager.h"
#include "platform/soap/ServiceContract.h"
#include "platform/soap/XmlElement.h"

#include "SoapTestPeer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace tarvik {
namespace {

// One operation described twice, as JSON for zeep and as a C++ call on the proxy. Both must carry
// the same values, since the test compares the two resulting bodies.
struct MessageCase {
    // Becomes part of the test name, so it must be unique in the list and made of letters, digits
    // or underscores.
    const char* name;
    const char* operation;
    const char* arguments; // JSON for zeep
    // Fills the parameters and makes the call; the exception it raises is expected by the test and
    // must not be caught here.
    std::function<void(IMTOMServiceManager&)> call;
};

// googletest finds this by argument lookup and prints the row's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const MessageCase& row, std::ostream* os) {
    *os << row.name;
}

// The Body's element of an envelope, canonical.
QString bodyOf(const QByteArray& envelope) {
    // Unreadable input gives a fixed text instead of an exception, so the comparison fails with a
    // readable message.
    const auto root = soap::parseXml(envelope);
    if (!root) {
        return QStringLiteral("no XML");
    }
    const soap::XmlElement* body = root->child(u"Body");
    if (!body || !body->firstChild()) {
        return QStringLiteral("no body");
    }
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    // A std::function is used because the lambda calls itself for the children. Names are written
    // with their namespace, so the prefixes chosen by the two clients drop out; of the attributes
    // only nil is kept.
    const std::function<void(const soap::XmlElement&)> write = [&](const soap::XmlElement& e) {
        w.writeStartElement(e.namespaceUri, e.name);
        if (e.nil) {
            w.writeAttribute(soap::kSchemaInstanceNamespace, QStringLiteral("nil"),
                             QStringLiteral("true"));
        }
        // Trimming removes the indentation between elements, which would otherwise count as a
        // difference.
        w.writeCharacters(e.text.trimmed());
        for (const auto& c : e.children) {
            write(*c);
        }
        w.writeEndElement();
    };
    write(*body->firstChild());
    return soaptest::canonicalXml(xml);
}

class MTOMContractTest : public ::testing::TestWithParam<MessageCase> {
protected:
    // Each case gets its own WSDL, written before zeep starts; the file closes when SetUp returns.
    // If it can't be opened, the ASSERT keeps the test body from running.
    void SetUp() override {
        QFile file(dir.filePath(QStringLiteral("SMTOMServiceManager.wsdl")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(soap::buildWsdl(MTOMServiceContract(), QStringLiteral("http://127.0.0.1:1/x")));
    }

    // Runs the Python script and returns its output as lines: the envelope first, then the
    // operation names joined by commas.
    QStringList zeep(const char* operation, const char* arguments) {
        QProcess peer;
        peer.start(QStringLiteral(TARVIK_PYTHON3),
                   {QStringLiteral(TARVIK_ZEEP_MESSAGE),
                    dir.filePath(QStringLiteral("SMTOMServiceManager.wsdl")),
                    QString::fromLatin1(operation), QString::fromUtf8(arguments)});
        // A timeout or a bad exit code is recorded and the function still returns; the caller's
        // size check then stops a test that got too few lines.
        EXPECT_TRUE(peer.waitForFinished(60'000));
        EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        return QString::fromUtf8(peer.readAllStandardOutput()).split(u'\n');
    }

    QTemporaryDir dir;
};

TEST_P(MTOMContractTest, TheStandardClientBuildsTheRequestOurProxySends) {
    const QStringList out = zeep(GetParam().operation, GetParam().arguments);
    ASSERT_GE(out.size(), 2);
    QStringList operations;
    for (const soap::ContractOperation& op : MTOMServiceContract().operations) {
        operations << op.name;
    }
    // zeep must find the same operations in the WSDL, in the order of the contract.
    EXPECT_EQ(out.at(1), operations.join(u','));

    soaptest::ScriptedPeer peer;
    // A fault serves every operation alike: the request has been recorded by then, and no matching
    // reply has to be written for each case.
    peer.answer(500, soaptest::envelope("<s:Fault><faultcode>s:Client</faultcode>"
                                        "<faultstring>solo se compara</faultstring></s:Fault>"));
    auto service = GetIMTOMServiceManager(peer.url());
    // The proxy reports a fault by throwing, unlike the client objects that turn it into a result
    // code.
    EXPECT_THROW(GetParam().call(*service), soap::ESoapFault);
    EXPECT_EQ(bodyOf(peer.lastBody()).toStdString(), bodyOf(out.at(0).toUtf8()).toStdString());
    EXPECT_EQ(QString::fromLatin1(peer.lastSoapAction()),
              u'"' + MTOMServiceContract().soapAction(QString::fromLatin1(GetParam().operation)) +
                  u'"');
}

INSTANTIATE_TEST_SUITE_P(
    Operations, MTOMContractTest,
    ::testing::Values(
        MessageCase{"IsServiceOnline", "IsServiceOnline", "{}",
                    [](IMTOMServiceManager& s) { s.IsServiceOnline(); }},
        MessageCase{"KeyOfAFile", "GetFileNameFromDataBaseW",
                    R"({"P_KEY_FILE": {"CODIGO_EMPLEADO": 7, "CODIGO_EMPRESA": 1,
                        "CODIGO_PROGRAMA": "QGnRexan", "IDFLUJO": 3, "REGISTRO": 42}})",
                    [](IMTOMServiceManager& s) {
                        T_KEY_FILE2 key;
                        key.CODIGO_EMPLEADO = 7;
                        key.CODIGO_EMPRESA = 1;
                        key.CODIGO_PROGRAMA = QStringLiteral("QGnRexan");
                        key.IDFLUJO = 3;
                        key.REGISTRO = 42;
                        s.GetFileNameFromDataBaseW(key);
                    }},
        MessageCase{"ConnectionSettings", "SetDBConnectionAppSettings",
                    R"({"CONN": "Server=db", "PROVIDER": "PG"})",
                    [](IMTOMServiceManager& s) {
                        s.SetDBConnectionAppSettings(QStringLiteral("Server=db"),
                                                     QStringLiteral("PG"));
                    }},
        MessageCase{
            "TheMessageItself", "LoadFileOnNativeStorage",
            R"({"InfoFile": {"EMPRESA": 1, "FILE": "carta.pdf"}, "ObjectFile": "AAE="})" /* zeep
                                                                                            takes
                                                                                            the text
                                                                                            as
                                                                                            base64
                                                                                          */
            ,
            [](IMTOMServiceManager& s) {
                ObjectFileMTOM message;
                T_FILE_DATABASE2 file;
                file.EMPRESA = 1;
                // The member FILE_ corresponds to the element FILE in the JSON above.
                file.FILE_ = QStringLiteral("carta.pdf");
                message.InfoFile = file;
                // These two bytes are AAE= in base64. The length is explicit because the first
                // byte is zero.
                message.ObjectFile = QByteArray("\x00\x01", 2);
                s.LoadFileOnNativeStorage(message);
            }}),
    [](const ::testing::TestParamInfo<MessageCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tarvik
