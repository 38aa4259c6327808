/*
 * Tests the translation client in two ways: against the real development service reading a
 * dictionary from disk, and against a scripted peer that returns fixed replies and records what
 * was sent. The client calls share one pattern: a list of variants goes in, and an integer result,
 * an output variant and an error text come back, with 0 meaning success. The service tests check
 * lookup and translation, while the scripted ones pin down the XML on the wire and the handling of
 * faults, missing data and failed connections. The final test checks only the default addresses.
 */
#include "devservices/DevServices.h"
#include "translation/client/ULMABClientLibrary.h"

#include "SoapTestPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

using soaptest::canonicalXml;
using soaptest::envelope;

// The spaces around both texts and the capital G are deliberate: the Traducir test asks for
// "guardar" and expects "Save", so matching ignores case and outer spaces, and the translation
// comes back trimmed.
const QByteArray kDictionary =
    R"({"texto": {"traducciones": [{"original": " Guardar ", "traducido": "Save "}]}})";

// Each test gets its own service and a client already pointed at it. The folders are declared
// before services, so they outlive it on destruction.
class TranslationServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dictionaries.path()).mkpath(QStringLiteral("3")));
        QFile file(dictionaries.filePath(QStringLiteral("3/QGnRexan.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDictionary);
        // The dictionary is flushed to disk here, before the service starts.
        file.close();
        services = std::make_unique<devservices::DevServices>(
            devservices::DevServicesConfig{documents.path(), dictionaries.path(), 0, 0});
        services->start();
        // The URL can be set only after start(), because port 0 leaves the choice of port to the
        // system.
        client.URL = services->translationUrl();
    }

    QTemporaryDir documents;
    QTemporaryDir dictionaries;
    std::unique_ptr<devservices::DevServices> services;
    TULMABClientObject client;
};

TEST_F(TranslationServiceTest, EspecificacionReturnsTheDictionaryOfLanguageAndProgram) {
    QVariant out;
    QString error;
    // The list is positional: language, then program. The language may be a number, as here, or
    // text, as in the Diccionario test below; both lead to folder 3.
    EXPECT_EQ(client.Especificacion(QVariantList{3, QStringLiteral("QGnRexan")}, out, error), 0);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(out.toList(), QVariantList{QString::fromUtf8(kDictionary)});

    // Language 4 has no folder. On failure the output is still a list of one item, but that item
    // is a null variant, which sets it apart from an empty dictionary.
    EXPECT_EQ(client.Especificacion(QVariantList{4, QStringLiteral("QGnRexan")}, out, error), 1);
    EXPECT_EQ(out.toList(), QVariantList{QVariant()});
    // Names that could climb out of the dictionaries folder find nothing.
    EXPECT_EQ(
        client.Especificacion(QVariantList{QStringLiteral(".."), QStringLiteral("x")}, out, error),
        1);
}

TEST_F(TranslationServiceTest, DiccionarioAndTraducir) {
    QVariant out;
    QString error;
    EXPECT_EQ(client.Diccionario(QVariantList{QStringLiteral("3"), QStringLiteral("QGnRexan")}, out,
                                 error),
              0);
    EXPECT_EQ(out.toList(), QVariantList{QString::fromUtf8(kDictionary)});

    // After language and program come the texts to translate, and the answers keep their order.
    // "Otro" is not in the dictionary, so it returns unchanged and the result is still 0.
    EXPECT_EQ(client.Traducir(QVariantList{3, QStringLiteral("QGnRexan"), QStringLiteral("guardar"),
                                           QStringLiteral("Otro")},
                              out, error),
              0);
    EXPECT_EQ(out.toList(), (QVariantList{QStringLiteral("Save"), QStringLiteral("Otro")}));

    // Unlike a missing word, a missing dictionary is an error, and its message names both the
    // language and the program.
    EXPECT_EQ(client.Diccionario(QVariantList{9, QStringLiteral("QGnRexan")}, out, error), 1);
    EXPECT_EQ(error, QStringLiteral("No hay diccionario del idioma 9 para el programa QGnRexan"));
}

TEST_F(TranslationServiceTest, WsdlModeFindsTheSoapEndpoint) {
    // The SOAP address ends in /soap while the WSDL is served from the address without it, so the
    // ending is swapped for ?wsdl.
    auto service = GetIQWsUlmab(
        true, services->translationUrl().replace(QStringLiteral("/soap"), QStringLiteral("?wsdl")));
    ulmab::GetEspecificactionByLenguage request;
    request.LangId = QStringLiteral("3");
    request.ProgramId = QStringLiteral("QGnRexan");
    const auto response = service->GetEspecificactionByLenguage(request);
    // The result is optional, so it must be present before the next line dereferences it.
    ASSERT_TRUE(response.GetEspecificactionByLenguageResult);
    EXPECT_EQ(response.GetEspecificactionByLenguageResult->ExitCode.value(), 0);
}

TEST(TranslationClient, DictionaryRequestOnTheWire) {
    soaptest::ScriptedPeer peer;
    // The dictionary element is present but empty, and with ExitCode 0 this counts as success: the
    // output holds an empty string, not a null variant.
    peer.answer(200, envelope("<GetEspecificactionByLenguageResponse xmlns='http://tempuri.org/'>"
                              "<GetEspecificactionByLenguageResult xmlns:a='http://"
                              "schemas.datacontract.org/2004/07/Velmira.Ulmab.Common'>"
                              "<a:Especification/><a:ExitCode>0</a:ExitCode>"
                              "</GetEspecificactionByLenguageResult>"
                              "</GetEspecificactionByLenguageResponse>"));
    TULMABClientObject client;
    client.URL = peer.url();
    QVariant out;
    QString error;
    EXPECT_EQ(client.Especificacion(QVariantList{3, QStringLiteral("QGnRexan")}, out, error), 0);
    EXPECT_EQ(out.toList(), QVariantList{QString()});
    // The quotes are part of the SOAPAction header value, so they are compared too.
    EXPECT_EQ(peer.lastSoapAction(),
              QByteArray("\"http://tempuri.org/IQWsUlmab/GetEspecificactionByLenguage\""));
    EXPECT_EQ(
        canonicalXml(peer.lastBody()),
        canonicalXml("<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body>"
                     "<GetEspecificactionByLenguage xmlns='http://tempuri.org/'>"
                     "<LangId>3</LangId><ProgramId>QGnRexan</ProgramId>"
                     "</GetEspecificactionByLenguage></s:Body></s:Envelope>"));
}

TEST(TranslationClient, ArraysTravelAsTypedAnyTypeItems) {
    soaptest::ScriptedPeer peer;
    // The reply mixes a string, an int and a nil item to show that each type is restored: "x", the
    // number 7 and a null variant. The result 5 and the text "aviso" must reach the caller
    // unchanged, with the data still filled in.
    peer.answer(200, envelope("<DiccionarioResponse xmlns='http://tempuri.org/' "
                              "xmlns:i='http://www.w3.org/2001/XMLSchema-instance' "
                              "xmlns:b='http://www.w3.org/2001/XMLSchema'>"
                              "<DiccionarioResult>5</DiccionarioResult><pDataOUT "
                              "xmlns:a='http://schemas.microsoft.com/2003/10/Serialization/Arrays'>"
                              "<a:anyType i:type='b:string'>x</a:anyType>"
                              "<a:anyType i:type='b:int'>7</a:anyType>"
                              "<a:anyType i:nil='true'/></pDataOUT>"
                              "<pStError>aviso</pStError></DiccionarioResponse>"));
    TULMABClientObject client;
    client.URL = peer.url();
    QVariant out;
    QString error;
    // One item of each supported kind goes out, and the C++ type decides the XML type: 2 becomes
    // xsd:int, 1.5 xsd:double, true xsd:boolean. The null variant is sent as nil and carries no
    // type.
    EXPECT_EQ(client.Diccionario(QVariantList{QStringLiteral("es"), 2, 1.5, true, QVariant()}, out,
                                 error),
              5);
    EXPECT_EQ(error, QStringLiteral("aviso"));
    EXPECT_EQ(out.toList(), (QVariantList{QStringLiteral("x"), 7, QVariant()}));
    // Both fragments begin with a space because they are pasted straight after an element name.
    const QByteArray a = " xmlns='http://schemas.microsoft.com/2003/10/Serialization/Arrays'";
    const QByteArray x = " xmlns:x='http://www.w3.org/2001/XMLSchema-instance'";
    EXPECT_EQ(canonicalXml(peer.lastBody()),
              canonicalXml("<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'" + x +
                           "><s:Body><Diccionario xmlns='http://tempuri.org/'><pDataIN>"
                           "<anyType" +
                           a +
                           " x:type='xsd:string'>es</anyType>"
                           "<anyType" +
                           a +
                           " x:type='xsd:int'>2</anyType>"
                           "<anyType" +
                           a +
                           " x:type='xsd:double'>1.5</anyType>"
                           "<anyType" +
                           a +
                           " x:type='xsd:boolean'>true</anyType>"
                           "<anyType" +
                           a +
                           " x:nil='true'/>"
                           "</pDataIN></Diccionario></s:Body></s:Envelope>"));
}

TEST(TranslationClient, FailuresGiveANonZeroResultAndNoData) {
    soaptest::ScriptedPeer peer;
    // The three cases are a reply without the result element, a result with its own error code,
    // and a SOAP fault. In the second, code 4 is passed on as it is, the text "x" is dropped and
    // the error stays empty. Its fields also sit in the tempuri.org namespace, not the data
    // contract one used above, and are still read.
    const struct {
        int status;
        QByteArray body;
        int result;
        QString error;
    } cases[] = {
        {200, envelope("<GetEspecificactionByLenguageResponse xmlns='http://tempuri.org/'/>"), 1,
         QStringLiteral("La respuesta del servicio de traducción no trae el diccionario "
                        "(GetEspecificactionByLenguageResult)")},
        {200,
         envelope("<GetEspecificactionByLenguageResponse xmlns='http://tempuri.org/'>"
                  "<GetEspecificactionByLenguageResult><ExitCode>4</ExitCode>"
                  "<Especification>x</Especification></GetEspecificactionByLenguageResult>"
                  "</GetEspecificactionByLenguageResponse>"),
         4, QString()},
        {500,
         envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>Sin base</faultstring>"
                  "</s:Fault>"),
         1, QStringLiteral("Sin base")},
    };
    for (const auto& c : cases) {
        peer.answer(c.status, c.body);
        // A new client per case keeps state from one failure out of the next.
        TULMABClientObject client;
        client.URL = peer.url();
        QVariant out;
        QString error;
        EXPECT_EQ(client.Especificacion(QVariantList{3, QStringLiteral("P")}, out, error),
                  c.result);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(out.toList(), QVariantList{QVariant()});
    }

    TULMABClientObject unreachable;
    unreachable.URL = soaptest::unreachableUrl();
    QVariant out;
    QString error;
    EXPECT_EQ(unreachable.Especificacion(QVariantList{3, QStringLiteral("P")}, out, error), 1);
    // The words after the colon are libcurl's own message for a failed connection, so this check
    // depends on the library's wording.
    EXPECT_EQ(error, QStringLiteral("Error de comunicación con %1: Couldn't connect to server")
                         .arg(unreachable.URL));
    EXPECT_EQ(out.toList(), QVariantList{QVariant()});
    EXPECT_EQ(unreachable.Traducir(QVariantList{3}, out, error), 1);
    EXPECT_EQ(unreachable.Especificacion(QStringLiteral("no es arreglo"), out, error), 1);
    // The client points at an unreachable address, yet the error is about the input, so the list
    // check comes before any connection.
    EXPECT_EQ(error, QStringLiteral("Los datos de entrada no son un arreglo"));
}

TEST(TranslationClient, EmptyUrlGoesToTheDefaultEndpoint) {
    auto rio = std::make_shared<soap::THTTPRIO>();
    // The returned service is ignored; what matters is how the call fills in rio. Plain mode sets
    // the URL, and WSDL mode sets the location together with the service and port names needed to
    // find the endpoint.
    GetIQWsUlmab(false, {}, rio);
    EXPECT_EQ(rio->url(), QStringLiteral("http://localhost:54310/SQWsUlmab.svc/soap"));
    GetIQWsUlmab(true, {}, rio);
    EXPECT_EQ(rio->wsdlLocation(), QStringLiteral("http://localhost:54310/SQWsUlmab.svc?wsdl"));
    EXPECT_EQ(rio->service(), QStringLiteral("SQWsUlmab"));
    EXPECT_EQ(rio->port(), QStringLiteral("BasicHttpBinding_IQWsUlmab"));
}

} // namespace
} // namespace tarvik
