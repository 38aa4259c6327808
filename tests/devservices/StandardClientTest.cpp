// A standard SOAP client (Debian's python3-zeep) reads the WSDLs the development services
// publish and calls them as any peer would: typed records, byte arrays and header elements.
#include "devservices/DevServices.h"
#include "loginterface/docservices/SHTTPRIOServiceManager.h"
#include "translation/client/SQWsUlmab.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// The explicit length is needed because the data holds a zero byte; without it the array would end
// after "%PDF-1.4". The zero and the 0xff byte also show up any step that treats the document as
// text.
const QByteArray kDocument("%PDF-1.4\x00\x01\xff carta", 18);
const QByteArray kDictionary(R"({"forma": {"FrmGnRexan": "Log Interface Documental"}})");

// Offers one stored document and one dictionary to a client in a separate Python process, so the
// published WSDLs are tested without our own SOAP code on the calling side.
class StandardClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        write(documents.filePath(QStringLiteral("carta.pdf")), kDocument);
        // This radicado is written as text and is too large for 32 bits (12345678901 against a
        // maximum of 4294967295), unlike the small number used in the other fixture.
        write(documents.filePath(QStringLiteral("index.json")),
              R"({"documentos": [{"radicado": "12345678901", "expediente": "E-1",
                                  "identificador": "D-1", "archivo": "carta.pdf"}]})");
        // Dictionaries are stored as language/program.json, so language 3 and program QGnRexan
        // lead to 3/QGnRexan.json.
        QDir(dictionaries.path()).mkpath(QStringLiteral("3"));
        write(dictionaries.filePath(QStringLiteral("3/QGnRexan.json")), kDictionary);
        services = std::make_unique<devservices::DevServices>(
            devservices::DevServicesConfig{documents.path(), dictionaries.path(), 0, 0});
        services->start();
    }

    // ASSERT returns only from this helper, so SetUp carries on after a failed write; the recorded
    // failure still keeps the test body from running.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // What the standard client made of one call.
    QJsonObject call(const QString& which) {
        // Starts one Python process per call and hands it both WSDL addresses and the name of the
        // case. The checks are EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        QProcess peer;
        peer.start(QStringLiteral(TARVIK_PYTHON3),
                   {QStringLiteral(TARVIK_ZEEP_PEER),
                    services->documentUrl() + QStringLiteral("?wsdl"),
                    QString(services->translationUrl()).remove(QStringLiteral("/soap")) +
                        QStringLiteral("?wsdl"),
                    which});
        // Waits up to a minute; a peer that cannot be started or does not finish in time fails
        // here.
        EXPECT_TRUE(peer.waitForFinished(60'000));
        const QByteArray out = peer.readAllStandardOutput();
        EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        // Output that is not a JSON object becomes an empty object, so the callers' field checks
        // fail instead of crashing.
        return QJsonDocument::fromJson(out).object();
    }

    QTemporaryDir documents;
    QTemporaryDir dictionaries;
    std::unique_ptr<devservices::DevServices> services;
};

TEST_F(StandardClientTest, IsServiceOnlineReadsAsATypedRecord) {
    const QJsonObject reply = call(QStringLiteral("IsServiceOnline"));
    // Comparing variants tells a missing field from a real 0, whereas toInt() would give 0 for
    // both.
    EXPECT_EQ(reply.value(u"CODIGO_SALIDA").toVariant(), QVariant(0));
    EXPECT_EQ(reply.value(u"DESCRIPCION_SALIDA").toString(), u"Servicio en línea");
}

TEST_F(StandardClientTest, GetFileUploadByKeyGivesTheStoredBytesForTheThreeHeaderElements) {
    const QJsonObject reply = call(QStringLiteral("GetFileUploadByKey"));
    EXPECT_EQ(reply.value(u"type").toString(), u"bytes");
    // JSON cannot carry raw bytes, so the peer sends them as base64, and the comparison covers the
    // zero and 0xff bytes as well.
    EXPECT_EQ(QByteArray::fromBase64(reply.value(u"base64").toString().toLatin1()), kDocument);
}

TEST_F(StandardClientTest, AnUnknownKeyIsAFaultForTheBytesAndACodeForTheName) {
    // The same unknown key has two outcomes: the byte operation has no field for an error code and
    // answers with a fault, while the name operation returns a record with code 1.
    EXPECT_EQ(call(QStringLiteral("GetFileUploadByKeyUnknown")).value(u"fault").toString(),
              u"No existe un documento para la llave indicada");
    const QJsonObject name = call(QStringLiteral("GetFileNameByKeyUnknown"));
    EXPECT_EQ(name.value(u"CODIGO_SALIDA").toVariant(), QVariant(1));
}

TEST_F(StandardClientTest, GetFileNameByKeyNamesTheStoredFile) {
    const QJsonObject reply = call(QStringLiteral("GetFileNameByKey"));
    EXPECT_EQ(reply.value(u"CODIGO_SALIDA").toVariant(), QVariant(0));
    EXPECT_EQ(reply.value(u"DESCRIPCION_SALIDA").toString(), u"carta.pdf");
}

TEST_F(StandardClientTest, IntegersAndUploadedBytesAreTyped) {
    const QJsonObject installed = call(QStringLiteral("GetInterfaceInstalledOnServer"));
    EXPECT_EQ(installed.value(u"type").toString(), u"int");
    EXPECT_EQ(installed.value(u"value").toVariant(), QVariant(1));
    const QJsonObject upload = call(QStringLiteral("LoadInIntegrationServer"));
    EXPECT_EQ(upload.value(u"CODIGO_SALIDA").toVariant(), QVariant(0));
    EXPECT_EQ(upload.value(u"DESCRIPCION_SALIDA").toString(),
              u"Documento cargado: 8 bytes, radicado 42");
}

TEST_F(StandardClientTest, GetEspecificactionByLenguageGivesTheDictionaryOrAnExitCode) {
    // The part after the colon selects the language: 3 has a folder in the fixture, 9 has none and
    // gives ExitCode 1 without a fault.
    const QJsonObject known = call(QStringLiteral("GetEspecificactionByLenguage:3"));
    EXPECT_EQ(known.value(u"ExitCode").toVariant(), QVariant(0));
    // The text must equal the file exactly, so the service may not parse and reformat the
    // dictionary.
    EXPECT_EQ(known.value(u"Especification").toString().toUtf8(), kDictionary);
    const QJsonObject unknown = call(QStringLiteral("GetEspecificactionByLenguage:9"));
    EXPECT_EQ(unknown.value(u"ExitCode").toVariant(), QVariant(1));
}

// Our own client in WSDL mode, on the same documents.
TEST_F(StandardClientTest, OurClientInWsdlModeCallsThroughTheTypedWsdls) {
    // No service or port name is given, so the client's defaults must match the names in the
    // published WSDL.
    auto documentService =
        GetIHTTPRIOServiceManager(true, services->documentUrl() + QStringLiteral("?wsdl"));
    EXPECT_EQ(documentService->IsServiceOnline().CODIGO_SALIDA.value(), 0);
    auto translation =
        GetIQWsUlmab(true, QString(services->translationUrl()).remove(QStringLiteral("/soap")) +
                               QStringLiteral("?wsdl"));
    ulmab::GetEspecificactionByLenguage request;
    request.LangId = QStringLiteral("3");
    request.ProgramId = QStringLiteral("QGnRexan");
    const auto response = translation->GetEspecificactionByLenguage(request);
    // This has to be an ASSERT, because the next check dereferences the optional.
    ASSERT_TRUE(response.GetEspecificactionByLenguageResult.has_value());
    EXPECT_EQ(response.GetEspecificactionByLenguageResult->Especification.value().toUtf8(),
              kDictionary);
}

} // namespace
} // namespace tarvik
