/*
 * Checks the typed proxy for the document-storage service against a scripted peer, in both
 * directions. A request is built from filled structures and compared with the expected envelope,
 * then the reply is read back into a result record or into the message that was passed in. The
 * option names used on the wire are checked separately, without a peer.
 */
#include "loginterface/docservices/SMTOMServiceManager.h"

#include "SoapTestPeer.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using soaptest::canonicalXml;
using soaptest::envelope;

const QByteArray kEnv = "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body>";
const QByteArray kEnd = "</s:Body></s:Envelope>";
// Starts with a space so that it can follow an element name directly. Fields of the data
// structures carry this namespace, while the elements around them stay in the service's own.
const QByteArray kDc = " xmlns='http://schemas.datacontract.org/2004/07/MTOMServiceManager'";

// P_KEY_FILE is in the service namespace but its fields EMPRESA and GUID are not. The reply puts
// its fields in the service namespace, and they must be read all the same.
TEST(MTOMService, KeyParameterInTheDataContractNamespace) {
    soaptest::ScriptedPeer peer;
    peer.answer(200, envelope("<GetFileNameFromGuidWResponse xmlns='Norvexa.MTOM.Documentation'>"
                              "<GetFileNameFromGuidWResult><CODIGO_SALIDA>0</CODIGO_SALIDA>"
                              "<DESCRIPCION_SALIDA>f.pdf</DESCRIPCION_SALIDA>"
                              "</GetFileNameFromGuidWResult></GetFileNameFromGuidWResponse>"));
    auto service = GetIMTOMServiceManager(peer.url());
    T_KEY_HEADER_ATACHMENT2 key;
    key.EMPRESA = 3;
    key.GUID = QStringLiteral("g");
    EXPECT_EQ(service->GetFileNameFromGuidW(key).DESCRIPCION_SALIDA.value(),
              QStringLiteral("f.pdf"));
    EXPECT_EQ(
        peer.lastSoapAction(),
        QByteArray("\"Norvexa.MTOM.Documentation/IMTOMServiceManager/GetFileNameFromGuidW\""));
    EXPECT_EQ(canonicalXml(peer.lastBody()),
              canonicalXml(kEnv +
                           "<GetFileNameFromGuidW xmlns='Norvexa.MTOM.Documentation'>"
                           "<P_KEY_FILE><EMPRESA" +
                           kDc + ">3</EMPRESA><GUID" + kDc +
                           ">g</GUID></P_KEY_FILE></GetFileNameFromGuidW>" + kEnd));
}

// The message is both input and output: the call sends it and then overwrites it with the reply.
// Callers who still need what they sent must keep a copy.
TEST(MTOMService, MessageOperationSendsAndReadsTheMessageItself) {
    soaptest::ScriptedPeer peer;
    peer.answer(200, envelope("<ObjectFileSOAP xmlns='Norvexa.MTOM.Documentation'>"
                              "<InfoMessage><CODIGO_SALIDA>2</CODIGO_SALIDA></InfoMessage>"
                              "<ObjectFile>aG9sYQ==</ObjectFile>"
                              "<OptionsFile>SaveToFileService</OptionsFile></ObjectFileSOAP>"));
    auto service = GetIMTOMServiceManager(peer.url());
    ObjectFileSOAP message;
    message.InfoFile = T_INFO_FILE2();
    // Thirteen digits need a 64-bit integer.
    message.InfoFile->IDENTIFICACION_EMPLEADO = 1234567890123LL;
    message.InfoFile->NOMBRE_ARCHIVO = QStringLiteral("a.pdf");
    message.ObjectFile = QByteArray("xy");
    message.OptionsFile = T_OPTIONS::SaveToData;
    service->LoadFileInServer(message);
    // Only members that were set are written, so InfoMessage and the other fields of InfoFile are
    // absent. The bytes xy appear as eHk=.
    EXPECT_EQ(canonicalXml(peer.lastBody()),
              canonicalXml(kEnv +
                           "<ObjectFileSOAP xmlns='Norvexa.MTOM.Documentation'><InfoFile>"
                           "<IDENTIFICACION_EMPLEADO" +
                           kDc + ">1234567890123</IDENTIFICACION_EMPLEADO><NOMBRE_ARCHIVO" + kDc +
                           ">a.pdf</NOMBRE_ARCHIVO></InfoFile><ObjectFile>eHk=</ObjectFile>"
                           "<OptionsFile>SaveToData</OptionsFile></ObjectFileSOAP>" +
                           kEnd));
    // InfoFile was sent but is not in the reply, so it must be empty afterwards and not keep its
    // old value.
    EXPECT_FALSE(message.InfoFile);
    ASSERT_TRUE(message.InfoMessage);
    EXPECT_EQ(message.InfoMessage->CODIGO_SALIDA.value(), 2);
    EXPECT_EQ(message.ObjectFile.value(), QByteArray("hola"));
    EXPECT_EQ(message.OptionsFile.value(), T_OPTIONS::SaveToFileService);
}

TEST(MTOMService, OptionsInOrderAndUnknownNamesRefused) {
    EXPECT_EQ(toString(T_OPTIONS::SaveAll), QStringLiteral("SaveAll"));
    EXPECT_EQ(toString(T_OPTIONS::SaveToService), QStringLiteral("SaveToService"));
    EXPECT_EQ(optionFromString(QStringLiteral("SaveToDataService")), T_OPTIONS::SaveToDataService);
    // An unknown name throws instead of falling back to some default option.
    EXPECT_THROW(optionFromString(QStringLiteral("Nada")), soap::ESoapReplyError);
}

} // namespace
} // namespace tarvik
