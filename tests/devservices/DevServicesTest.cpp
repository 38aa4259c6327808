/*
 * Runs the development SOAP services inside the test process and checks them from outside, with
 * the client proxy and with hand-written HTTP posts. The fixture puts one document and its index
 * in a temporary folder and starts the services; tests then ask for the URL, because the port is
 * unknown before start(). Raw posts carry broken input that bypasses the proxy, while the proxy
 * tests take documents through lookup, upload and deletion. The last two tests do without the
 * fixture because they expect start() itself to throw.
 */
#include "devservices/DevServices.h"
#include "loginterface/docservices/MTOMClientLibrary.h"
#include "loginterface/docservices/SHTTPRIOServiceManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <curl/curl.h>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

class DevServicesTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use services without a
    // null check.
    void SetUp() override {
        QFile file(documents.filePath(QStringLiteral("carta.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contenido de la carta");
        QFile index(documents.filePath(QStringLiteral("index.json")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(R"({"documentos": [{"radicado": 777, "expediente": "E-1",
                        "identificador": "D-1", "archivo": "carta.txt"}]})");
        // Closing flushes the buffered text, so start() finds a complete index on disk.
        index.close();
        // The two zeros are ports: the system picks free ones, so parallel runs do not collide.
        services = std::make_unique<devservices::DevServices>(
            devservices::DevServicesConfig{documents.path(), dictionaries.path(), 0, 0});
        services->start();
    }

    // A raw POST, outside our SOAP layer.
    std::pair<long, std::string> post(const std::string& body) {
        CURL* curl = curl_easy_init();
        std::string reply;
        const std::string url = services->documentUrl().toStdString();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // libcurl keeps this pointer instead of copying the text, so body must outlive
        // curl_easy_perform. The length is taken up to the first zero byte, and an empty string
        // still sends a POST with no content.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        // The unary plus turns the lambda into a plain function pointer, which the variadic
        // curl_easy_setopt needs. Returning fewer bytes than were offered would abort the
        // transfer.
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
                static_cast<std::string*>(user)->append(data, size * count);
                return size * count;
            });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        // If no HTTP answer arrives, status stays 0 and the caller's check for 500 fails.
        curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        return {status, reply};
    }

    // Members are destroyed in reverse order, so services goes away before the folders it serves
    // are deleted.
    QTemporaryDir documents;
    QTemporaryDir dictionaries;
    std::unique_ptr<devservices::DevServices> services;
};

TEST_F(DevServicesTest, MalformedRequestsGetAFaultAndTheServiceKeepsServing) {
    // Each body fails at a later stage: cut-off markup, XML that is no envelope, no content, an
    // envelope in the wrong namespace, and a valid envelope with an unknown operation.
    const std::string cases[] = {"<broken", "<a/>", "", "<s:Envelope xmlns:s='x'/>",
                                 "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'>"
                                 "<s:Body><Nope xmlns='Norvexa.HTTPRIO.Documentation'/></s:Body>"
                                 "</s:Envelope>"};
    for (const std::string& body : cases) {
        const auto [status, reply] = post(body);
        EXPECT_EQ(status, 500) << body;
        EXPECT_NE(reply.find("<faultstring>"), std::string::npos) << reply;
    }
    // A normal call after the five faults shows that none of them stopped the service.
    THTTPrioClientObject client;
    const T_SALIDA2 result = client.IsServiceOnline(services->documentUrl());
    EXPECT_EQ(result.CODIGO_SALIDA.value(), 0);
    EXPECT_EQ(result.DESCRIPCION_SALIDA.value(), QStringLiteral("Servicio en línea"));
}

TEST_F(DevServicesTest, UnknownOperationFaultNamesIt) {
    auto service = GetIHTTPRIOServiceManager(false, services->documentUrl());
    const auto [status, reply] =
        post("<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body>"
             "<Nope xmlns='Norvexa.HTTPRIO.Documentation'/></s:Body></s:Envelope>");
    EXPECT_NE(reply.find("Operación desconocida: Nope"), std::string::npos) << reply;
}

TEST_F(DevServicesTest, EveryOperationAnswersThroughTheProxy) {
    auto service = GetIHTTPRIOServiceManager(false, services->documentUrl());
    T_KEY_SEARCH_ZELNA key;
    key.Radicado = 777;
    key.Expediente = QStringLiteral("E-1");
    key.Identificador = QStringLiteral("D-1");

    // The key travels as a SOAP header, set before the call that uses it; all three fields match
    // the entry in index.json.
    service->sendHeader(key);
    EXPECT_EQ(service->GetFileNameByKey().DESCRIPCION_SALIDA.value(), QStringLiteral("carta.txt"));
    service->sendHeader(key);
    EXPECT_EQ(service->GetFileUploadByKey(), QByteArray("contenido de la carta"));
    EXPECT_EQ(service->GetInterfaceInstalledOnServer(), 1);
    EXPECT_EQ(service->GetURLDocumentViewerOnServer().DESCRIPCION_SALIDA.value(),
              QStringLiteral("http://127.0.0.1:%1/visor").arg(services->documentPort()));
    EXPECT_EQ(service->GetInfoSerialToUploadFile().DESCRIPCION_SALIDA.value(), QStringLiteral("1"));
    EXPECT_EQ(service->ViewListSerialsBySerie().DESCRIPCION_SALIDA.value(), QStringLiteral("777"));
    EXPECT_EQ(service->ViewListSerialsByDependency().CODIGO_SALIDA.value(), 0);
    EXPECT_EQ(service->GetInfoDocumentBySerie().DESCRIPCION_SALIDA.value(), QStringLiteral("D-1"));
    EXPECT_EQ(service->GetInfoExpedienteBySerie().DESCRIPCION_SALIDA.value(),
              QStringLiteral("E-1"));

    // The upload is found again under its own values: text "900" matches the number 900, and Guid
    // "G-2" is looked up as Identificador.
    T_ZELNA_SERIAL serial;
    serial.Radicado = QStringLiteral("900");
    serial.Expediente = QStringLiteral("E-2");
    serial.Guid = QStringLiteral("G-2");
    service->sendHeader(serial);
    EXPECT_EQ(service->LoadInSGDServerWithSerial("subido").CODIGO_SALIDA.value(), 0);
    T_KEY_SEARCH_ZELNA uploaded;
    uploaded.Radicado = 900;
    uploaded.Expediente = QStringLiteral("E-2");
    uploaded.Identificador = QStringLiteral("G-2");
    service->sendHeader(uploaded);
    EXPECT_EQ(service->GetFileUploadByKey(), QByteArray("subido"));

    // An empty upload is accepted, and the reply repeats its size and radicado: 0 bytes, 901.
    T_KEY_ZELNA zelna;
    zelna.Radicado = 901;
    service->sendHeader(zelna);
    EXPECT_EQ(service->LoadInIntegrationServer({}).DESCRIPCION_SALIDA.value(),
              QStringLiteral("Documento cargado: 0 bytes, radicado 901"));

    // Deletion comes last because the earlier calls need this document. Afterwards the same key
    // gives code 1 rather than a fault.
    service->sendHeader(key);
    EXPECT_EQ(service->DeleteFileByKey().CODIGO_SALIDA.value(), 0);
    service->sendHeader(key);
    EXPECT_EQ(service->GetFileNameByKey().CODIGO_SALIDA.value(), 1);
    EXPECT_EQ(service->IsServiceOnline().CODIGO_SALIDA.value(), 0);
}

TEST_F(DevServicesTest, WsdlModeReadsTheEndpointFromTheServedWsdl) {
    auto rio = std::make_shared<soap::THTTPRIO>();
    auto service =
        GetIHTTPRIOServiceManager(true, services->documentUrl() + QStringLiteral("?wsdl"), rio);
    // The caller keeps its own pointer to rio, so it can compare the endpoint found in the WSDL
    // with the real URL.
    EXPECT_EQ(service->IsServiceOnline().CODIGO_SALIDA.value(), 0);
    EXPECT_EQ(rio->endpoint(), services->documentUrl());

    auto wrongPort = std::make_shared<soap::THTTPRIO>();
    wrongPort->setWsdlLocation(services->documentUrl() + QStringLiteral("?wsdl"));
    wrongPort->setService(QStringLiteral("SHTTPRIOServiceManager"));
    wrongPort->setPort(QStringLiteral("Otro"));
    // The unknown port name is reported when the endpoint is resolved, not by the setters above.
    EXPECT_THROW(wrongPort->endpoint(), soap::ESoapReplyError);
}

TEST(DevServicesStart, ATakenPortIsReported) {
    QTemporaryDir folder;
    devservices::DevServices first({folder.path(), folder.path(), 0, 0});
    first.start();
    // The first service must stay alive here, since it holds the port that the second one is
    // given.
    devservices::DevServices second({folder.path(), folder.path(), first.documentPort(), 0});
    EXPECT_THROW(second.start(), std::runtime_error);
}

TEST(DevServicesStart, AnIndexReachingOutsideTheFolderIsRefused) {
    QTemporaryDir folder;
    QFile index(folder.filePath(QStringLiteral("index.json")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(R"({"documentos": [{"radicado": 1, "archivo": "../secreto"}]})");
    index.close();
    devservices::DevServices services({folder.path(), folder.path(), 0, 0});
    // The index is checked at start, so a path with ".." is refused before any request can name
    // it.
    EXPECT_THROW(services.start(), std::runtime_error);
}

} // namespace
} // namespace tarvik
