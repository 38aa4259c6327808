/*
 * Checks the document-service clients from three sides: the SOAP text they send, the results they
 * make of replies and failures, and the files they write and read. The peer tests follow one path:
 * script an answer, fill the client's key fields, call an operation, then compare the request the
 * peer kept and the values the client returned or left in SALIDA. THTTPrioClientObject takes the
 * address with each call, while THTTPrioZelnaClientObject reads it from its URL member, which has
 * to be set first. The last test replaces the scripted peer with the development service and a
 * real document on disk.
 */
#include "loginterface/docservices/MTOMClientLibrary.h"
#include "loginterface/docservices/SHTTPRIOServiceManager.h"

#include "devservices/DevServices.h"

#include "SoapTestPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

using soaptest::canonicalXml;
using soaptest::envelope;

const QByteArray kSoapEnv = "http://schemas.xmlsoap.org/soap/envelope/";

// Builds the expected request. An empty header leaves the Header element out altogether instead of
// writing an empty one, so passing {} states that the client sends no header.
QByteArray request(const QByteArray& header, const QByteArray& body) {
    return "<s:Envelope xmlns:s='" + kSoapEnv + "'>" +
           (header.isEmpty() ? QByteArray() : "<s:Header>" + header + "</s:Header>") + "<s:Body>" +
           body + "</s:Body></s:Envelope>";
}

// Wraps result fields in the reply of one operation: for op IsServiceOnline they sit in
// IsServiceOnlineResult inside IsServiceOnlineResponse. The fields go in unescaped, so callers
// pass well-formed XML, and they use the prefix a, which is declared on the Result element.
QByteArray salida(const QByteArray& op, const QByteArray& fields) {
    return envelope("<" + op + "Response xmlns='Norvexa.HTTPRIO.Documentation'><" + op +
                    "Result xmlns:a='http://schemas.datacontract.org/2004/07/"
                    "HTTPRIOServiceManager'>" +
                    fields + "</" + op + "Result></" + op + "Response>");
}

// googletest builds a new fixture object for each test, so answers and recorded requests don't
// carry over from one test to the next.
class DocServicesPeerTest : public ::testing::Test {
protected:
    soaptest::ScriptedPeer peer;
};

TEST_F(DocServicesPeerTest, IsServiceOnlineSendsAnEmptyElementAndNoHeader) {
    // The answer has to be in place before the call, because the client method returns the parsed
    // result directly.
    peer.answer(200,
                salida("IsServiceOnline", "<a:CODIGO_SALIDA>3</a:CODIGO_SALIDA>"
                                          "<a:DESCRIPCION_SALIDA>Parado</a:DESCRIPCION_SALIDA>"));
    THTTPrioClientObject client;
    // Code 3 comes from the service and is passed on unchanged. The same outcome is readable in
    // two places, the returned record and the client's SALIDA member.
    const T_SALIDA2 result = client.IsServiceOnline(peer.url());
    EXPECT_EQ(result.CODIGO_SALIDA.value(), 3);
    EXPECT_EQ(client.SALIDA.CODIGO_SALIDA.value(), 3);
    EXPECT_EQ(client.SALIDA.DESCRIPCION_SALIDA.value(), QStringLiteral("Parado"));
    // The double quotes are part of the expected header value. Inside them stand the namespace,
    // the contract name and the operation, joined by slashes.
    EXPECT_EQ(
        peer.lastSoapAction(),
        QByteArray("\"Norvexa.HTTPRIO.Documentation/IHTTPRIOServiceManager/IsServiceOnline\""));
    EXPECT_EQ(
        canonicalXml(peer.lastBody()),
        canonicalXml(request({}, "<IsServiceOnline xmlns='Norvexa.HTTPRIO.Documentation'/>")));
}

// Covers the number format in the header and the elements of a key whose text fields were left
// unset. The base64 text AAH/ stands for the three bytes 00 01 FF.
TEST_F(DocServicesPeerTest, SearchKeyHeaderWritesElevenDigitsAndEmptyElements) {
    peer.answer(200, envelope("<GetFileUploadByKeyResponse xmlns='Norvexa.HTTPRIO.Documentation'>"
                              "<GetFileUploadByKeyResult>AAH/</GetFileUploadByKeyResult>"
                              "</GetFileUploadByKeyResponse>"));
    // A comma as decimal separator must not reach the wire.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Colombia));
    THTTPrioZelnaClientObject client;
    client.URL = peer.url();
    // The value is a double with eleven digits, too large for a 32-bit integer. Qt's default of
    // six significant digits would turn it into 2.024e+10, so the plain digits expected below
    // depend on an explicit format.
    client.SKEY.Radicado = 20240000123.0;
    // The length 3 is given because the expected data starts with a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(client.GetFileUploadByKey(), QByteArray("\x00\x01\xff", 3));
    // EXPEDIENTE and IDENTIFICADOR were not set and still appear, as empty elements. The header
    // elements belong to the MTOM namespace, while the operation in the body belongs to the
    // HTTPRIO one.
    EXPECT_EQ(
        canonicalXml(peer.lastBody()),
        canonicalXml(request("<RADICADO xmlns='Norvexa.MTOM.Documentation'>20240000123</RADICADO>"
                             "<EXPEDIENTE xmlns='Norvexa.MTOM.Documentation'/>"
                             "<IDENTIFICADOR xmlns='Norvexa.MTOM.Documentation'/>",
                             "<GetFileUploadByKey xmlns='Norvexa.HTTPRIO.Documentation'/>")));
    // A fraction is kept and written with a point. Under the Colombian locale set above,
    // locale-aware formatting would give 12,5.
    client.SKEY.Radicado = 12.5;
    client.GetFileUploadByKey();
    EXPECT_TRUE(peer.lastBody().contains(">12.5</RADICADO>"));
    // The default locale holds for the whole process, so later tests would otherwise run with the
    // Spanish one. The checks above are EXPECT and not ASSERT, so this line is reached even when
    // one of them fails.
    QLocale::setDefault(QLocale::c());
}

// Fixes the names, order and text of the header elements for a fully filled KEY. The numbers all
// differ, so two fields swapped on the way to the wire change the comparison.
TEST_F(DocServicesPeerTest, ZelnaKeyWritesTwentyFourElementsInOrderWithoutMedio) {
    peer.answer(200, salida("LoadInIntegrationServer", "<a:CODIGO_SALIDA>0</a:CODIGO_SALIDA>"));
    THTTPrioZelnaClientObject client;
    client.URL = peer.url();
    client.KEY.Empresa = 1;
    client.KEY.Usuario = QStringLiteral("ADMIN");
    client.KEY.Identificacion = 80123456;
    client.KEY.GUID = QStringLiteral("g-1");
    client.KEY.Flujo = 2;
    client.KEY.FileName = QStringLiteral("carta.pdf");
    client.KEY.Tipo = 3;
    client.KEY.Dependencia = 4;
    client.KEY.Serie = 5;
    client.KEY.SubSerie = 6;
    client.KEY.Continente = 7;
    client.KEY.Pais = 8;
    client.KEY.Departamento = 9;
    client.KEY.Municipio = 10;
    // Medio is given a value on purpose: 99 appears nowhere in the expected header, which shows
    // that the field is left out even when it is set.
    client.KEY.Medio = 99;
    client.KEY.Direccion = QStringLiteral("Calle 1");
    client.KEY.Telefono = QStringLiteral("555");
    client.KEY.Mail = QStringLiteral("a@b.co");
    client.KEY.Apellido = QStringLiteral("Pérez");
    client.KEY.TipoRadicado = 11;
    client.KEY.Nombre = QStringLiteral("Ana");
    // The angle brackets must arrive escaped; the table below expects Asunto &lt;1&gt;.
    client.KEY.Asunto = QStringLiteral("Asunto <1>");
    client.KEY.Responsable = -12;
    // Fifteen digits still fit a double exactly, since whole numbers are exact up to 2^53, about
    // 9.007e15. The header must show every digit and no exponent.
    client.KEY.Radicado = 123456789012345.0;
    client.KEY.Cuenta = QStringLiteral("C");
    // An empty document is sent as an empty P_ObjectFileSOAP element; the element itself is not
    // dropped.
    const T_SALIDA2 result = client.LoadInIntegrationServer(QByteArray());
    EXPECT_EQ(result.CODIGO_SALIDA.value(), 0);
    QByteArray header;
    // The row order is the expected wire order. Several elements are named differently from their
    // members: Identificacion goes out as DOCUMENTO, FileName as NOMBRE and Nombre as ENOMBRE. A
    // new key field needs a row at its exact position.
    const char* elements[][2] = {{"EMPRESA", "1"},
                                 {"USUARIO", "ADMIN"},
                                 {"DOCUMENTO", "80123456"},
                                 {"GUID", "g-1"},
                                 {"FLUJO", "2"},
                                 {"NOMBRE", "carta.pdf"},
                                 {"TIPO", "3"},
                                 {"DEPENDENCIA", "4"},
                                 {"SERIE", "5"},
                                 {"SUBSERIE", "6"},
                                 {"CONTINENTE", "7"},
                                 {"PAIS", "8"},
                                 {"DEPARTAMENTO", "9"},
                                 {"MUNICIPIO", "10"},
                                 {"DIRECCION", "Calle 1"},
                                 {"TELEFONO", "555"},
                                 {"MAIL", "a@b.co"},
                                 {"APELLIDO", "Pérez"},
                                 {"TIPORADICADO", "11"},
                                 {"ENOMBRE", "Ana"},
                                 {"ASUNTO", "Asunto &lt;1&gt;"},
                                 {"RESPONSABLE", "-12"},
                                 {"RADICADO", "123456789012345"},
                                 {"CUENTA", "C"}};
    for (const auto& [name, value] : elements) {
        // Starting with a QByteArray makes the plus signs append text; adding the literal to name
        // directly would be adding two pointers, which doesn't compile.
        header += QByteArray("<") + name + " xmlns='Norvexa.MTOM.Documentation'>" + value + "</" +
                  name + ">";
    }
    EXPECT_EQ(canonicalXml(peer.lastBody()),
              canonicalXml(request(header, "<LoadInIntegrationServer "
                                           "xmlns='Norvexa.HTTPRIO.Documentation'>"
                                           "<P_ObjectFileSOAP/></LoadInIntegrationServer>")));
    EXPECT_EQ(client.SALIDA.CODIGO_SALIDA.value(), 0);
}

// Two further key types, mostly left unset, show the rule for missing values: a text field becomes
// an empty element and a number becomes 0. No element is skipped.
TEST_F(DocServicesPeerTest, SerialAndRecordKeysInTheirOrder) {
    peer.answer(200, salida("LoadInSGDServerWithSerial", "<a:CODIGO_SALIDA>0</a:CODIGO_SALIDA>"));
    THTTPrioZelnaClientObject zelna;
    zelna.URL = peer.url();
    zelna.SERIAL.Radicado = QStringLiteral("R-7");
    zelna.SERIAL.Identificacion = 5;
    zelna.LoadInSGDServerWithSerial(QByteArray("hola"));
    // The leading space lets the declaration be put straight after an element name.
    const QByteArray m = " xmlns='Norvexa.MTOM.Documentation'";
    // Only Radicado and Identificacion were set; the other eight elements carry defaults. The body
    // holds the bytes of hola as base64, aG9sYQ==.
    EXPECT_EQ(canonicalXml(peer.lastBody()),
              canonicalXml(
                  request("<RADICADO" + m + ">R-7</RADICADO><EXPEDIENTE" + m + "/><IDENTIFICACION" +
                              m + ">5</IDENTIFICACION><USUARIO" + m + "/><EMPRESA" + m +
                              ">0</EMPRESA><TIPO" + m + ">0</TIPO><FLUJO" + m + ">0</FLUJO><GUID" +
                              m + "/><NOMBRE" + m + "/><ASUNTO" + m + "/>",
                          "<LoadInSGDServerWithSerial xmlns='Norvexa.HTTPRIO.Documentation'>"
                          "<P_ObjectFileSOAP>aG9sYQ==</P_ObjectFileSOAP>"
                          "</LoadInSGDServerWithSerial>")));

    // The second answer is for the other client class, so from here on lastBody refers to the
    // DeleteFileByKey request.
    peer.answer(200, salida("DeleteFileByKey", "<a:CODIGO_SALIDA>0</a:CODIGO_SALIDA>"));
    THTTPrioClientObject client;
    client.KEY.EMPRESA = 1;
    client.KEY.PROGRAMA = QStringLiteral("QGnRexan");
    client.KEY.PASSWORD = QStringLiteral("secreto");
    client.DeleteFileByKey(peer.url());
    EXPECT_EQ(
        canonicalXml(peer.lastBody()),
        canonicalXml(request("<EMPRESA" + m + ">1</EMPRESA><EMPLEADO" + m +
                                 ">0</EMPLEADO><REGISTRO" + m + ">0</REGISTRO><PROGRAMA" + m +
                                 ">QGnRexan</PROGRAMA><TIPOLOGIA" + m + ">0</TIPOLOGIA><PID" + m +
                                 ">0</PID><USUARIO" + m + "/><PASSWORD" + m + ">secreto</PASSWORD>",
                             "<DeleteFileByKey xmlns='Norvexa.HTTPRIO.Documentation'/>")));
}

// Each row pairs a reply with the code and text the client must report. A failure shows up as code
// -1 with a message, never as an exception, and both the returned record and SALIDA must agree.
TEST_F(DocServicesPeerTest, RepliesBecomeResultsWithoutExceptions) {
    // Kept in a variable because the expected text of the 503 row contains the address.
    const QString url = peer.url();
    // The response element is there but has no result inside, which counts as an error, unlike a
    // result that merely lacks its code.
    const QByteArray missingResult =
        envelope("<IsServiceOnlineResponse xmlns='Norvexa.HTTPRIO.Documentation'/>");
    // A missing code reads as 0 and a nil description as an empty text. Code -1 marks what the
    // client itself refuses: no result element, a code such as x that is no integer, a fault,
    // whose faultstring becomes the text, or a bare HTTP error, described by its status and
    // address.
    const struct {
        int status;
        QByteArray body;
        int code;
        QString text;
    } cases[] = {
        {200, salida("IsServiceOnline", "<a:DESCRIPCION_SALIDA>Sin código</a:DESCRIPCION_SALIDA>"),
         0, QStringLiteral("Sin código")},
        {200,
         salida("IsServiceOnline", "<a:CODIGO_SALIDA>0</a:CODIGO_SALIDA><a:DESCRIPCION_SALIDA "
                                   "xmlns:i='http://www.w3.org/2001/XMLSchema-instance' "
                                   "i:nil='true'/>"),
         0, QString()},
        {200, missingResult, -1,
         QStringLiteral(
             "La respuesta de IsServiceOnline no trae el elemento IsServiceOnlineResult")},
        {200, salida("IsServiceOnline", "<a:CODIGO_SALIDA>x</a:CODIGO_SALIDA>"), -1,
         QStringLiteral("CODIGO_SALIDA no es un número entero: x")},
        {500,
         envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>Caído</faultstring>"
                  "</s:Fault>"),
         -1, QStringLiteral("Caído")},
        {503, "busy", -1, QStringLiteral("Error HTTP 503 Service Unavailable en ") + url},
    };
    for (const auto& c : cases) {
        peer.answer(c.status, c.body);
        // A new client for each row keeps the SALIDA of the previous reply from hiding a missing
        // assignment.
        THTTPrioClientObject client;
        const T_SALIDA2 result = client.IsServiceOnline(url);
        EXPECT_EQ(result.CODIGO_SALIDA.value(), c.code) << c.body.toStdString();
        EXPECT_EQ(result.DESCRIPCION_SALIDA.value(), c.text);
        EXPECT_EQ(client.SALIDA.CODIGO_SALIDA.value(), c.code);
        EXPECT_EQ(client.SALIDA.DESCRIPCION_SALIDA.value(), c.text);
    }
}

// The service returns the file name in the description. It is handed on when the code is 0; with
// code 2 the same a.pdf is dropped, so callers get one sign of failure, the empty string, whether
// the service refused or could not be reached.
TEST_F(DocServicesPeerTest, FileNameIsEmptyOnAServiceErrorAsOnAFailedCall) {
    THTTPrioClientObject client;
    peer.answer(200,
                salida("GetFileNameByKey", "<a:CODIGO_SALIDA>0</a:CODIGO_SALIDA>"
                                           "<a:DESCRIPCION_SALIDA>a.pdf</a:DESCRIPCION_SALIDA>"));
    EXPECT_EQ(client.GetFileNameByKey(peer.url()), QStringLiteral("a.pdf"));
    peer.answer(200,
                salida("GetFileNameByKey", "<a:CODIGO_SALIDA>2</a:CODIGO_SALIDA>"
                                           "<a:DESCRIPCION_SALIDA>a.pdf</a:DESCRIPCION_SALIDA>"));
    EXPECT_EQ(client.GetFileNameByKey(peer.url()), QString());
    EXPECT_EQ(client.GetFileNameByKey(soaptest::unreachableUrl()), QString());
}

// Separates an empty document from a broken one. A nil or missing result gives no bytes and is no
// error, whereas text that is not base64 also gives no bytes but sets the code to -1.
TEST_F(DocServicesPeerTest, BytesNilMissingOrBroken) {
    const QByteArray open = "<GetFileUploadByKeyResponse xmlns='Norvexa.HTTPRIO.Documentation' "
                            "xmlns:i='http://www.w3.org/2001/XMLSchema-instance'>";
    const QByteArray close = "</GetFileUploadByKeyResponse>";
    const struct {
        QByteArray body;
        QByteArray bytes;
        // The code expected in SALIDA after the call: 7 means that it was left as it was, -1 that
        // the failure was recorded.
        int salida;
    } cases[] = {
        {envelope(open + "<GetFileUploadByKeyResult i:nil='true'/>" + close), {}, 7},
        {envelope(open + close), {}, 7},
        {envelope(open + "<GetFileUploadByKeyResult>aG9s\r\nYQ==</GetFileUploadByKeyResult>" +
                  close),
         "hola", 7},
        {envelope(open + "<GetFileUploadByKeyResult>**</GetFileUploadByKeyResult>" + close),
         {},
         -1},
    };
    for (const auto& c : cases) {
        peer.answer(200, c.body);
        THTTPrioZelnaClientObject client;
        client.URL = peer.url();
        // The preset 7 is a marker. A call that succeeds must leave it alone, so SALIDA can still
        // hold an earlier outcome after a good fetch.
        client.SALIDA.CODIGO_SALIDA = 7;
        EXPECT_EQ(client.GetFileUploadByKey(), c.bytes) << c.body.toStdString();
        EXPECT_EQ(client.SALIDA.CODIGO_SALIDA.value(), c.salida);

        // This class must decode the same bytes; its SALIDA is not compared here.
        THTTPrioClientObject plain;
        EXPECT_EQ(plain.GetFileUploadByKey(peer.url()), c.bytes);
    }
}

// Shows how a failed connection appears through each kind of return value: a record with code -1,
// the number -1, or empty bytes.
TEST(DocServicesClient, UnreachableServiceGivesTheErrorResults) {
    const QString url = soaptest::unreachableUrl();
    const QString message =
        QStringLiteral("Error de comunicación con %1: Couldn't connect to server").arg(url);
    THTTPrioClientObject client;
    EXPECT_EQ(client.IsServiceOnline(url).CODIGO_SALIDA.value(), -1);
    EXPECT_EQ(client.SALIDA.DESCRIPCION_SALIDA.value(), message);
    EXPECT_EQ(client.DeleteFileByKey(url).DESCRIPCION_SALIDA.value(), message);
    EXPECT_EQ(client.GetInterfaceInstalledOnServer(url), -1);
    EXPECT_EQ(client.LoadInIntegrationServer("x", url).CODIGO_SALIDA.value(), -1);
    EXPECT_TRUE(client.GetFileUploadByKey(url).isEmpty());

    THTTPrioZelnaClientObject zelna;
    zelna.URL = url;
    // Empty bytes alone don't tell a failure from an empty document, so the reason has to be read
    // from SALIDA, as the next two checks do.
    EXPECT_TRUE(zelna.GetFileUploadByKey().isEmpty());
    EXPECT_EQ(zelna.SALIDA.CODIGO_SALIDA.value(), -1);
    EXPECT_EQ(zelna.SALIDA.DESCRIPCION_SALIDA.value(), message);
    EXPECT_EQ(zelna.GetInfoSerialToUploadFile().CODIGO_SALIDA.value(), -1);
    EXPECT_EQ(zelna.LoadInSGDServerWithSerial("x").DESCRIPCION_SALIDA.value(), message);
}

TEST(DocServicesClient, SilentServiceFailsAtTheConfiguredTimeOut) {
    soaptest::SilentPeer silent;
    THTTPrioZelnaClientObject zelna;
    zelna.URL = silent.url();
    // The limits must be set before the call. They are small so that the test ends quickly, and
    // the wait has to end in the timeout message and not in a connection error.
    zelna.Settings.call = {1'000, 300};
    EXPECT_TRUE(zelna.GetFileUploadByKey().isEmpty());
    EXPECT_EQ(
        zelna.SALIDA.DESCRIPCION_SALIDA.value(),
        QStringLiteral("Error de comunicación con %1: Timeout was reached").arg(silent.url()));
}

TEST(DocServicesFactory, EmptyAddressTakesTheDefaults) {
    // One THTTPRIO object is passed to each factory call, so the checks read what the latest call
    // configured and also what it cleared.
    auto rio = std::make_shared<soap::THTTPRIO>();
    ASSERT_TRUE(GetIHTTPRIOServiceManager(false, {}, rio));
    EXPECT_EQ(rio->url(), QStringLiteral("http://localhost:52057/SHTTPRIOServiceManager.svc"));
    EXPECT_TRUE(rio->wsdlLocation().isEmpty());

    // With true and an empty address, the default goes into the WSDL location with ?wsdl appended,
    // and the service and port names are filled in as well.
    ASSERT_TRUE(GetIHTTPRIOServiceManager(true, {}, rio));
    EXPECT_EQ(rio->wsdlLocation(),
              QStringLiteral("http://localhost:52057/SHTTPRIOServiceManager.svc?wsdl"));
    EXPECT_EQ(rio->service(), QStringLiteral("SHTTPRIOServiceManager"));
    EXPECT_EQ(rio->port(), QStringLiteral("BasicHttpBinding_IHTTPRIOServiceManager"));

    // Going back to a plain address must clear the WSDL location left by the call before;
    // otherwise the object would hold both settings at once.
    GetIHTTPRIOServiceManager(false, QStringLiteral("http://h/x"), rio);
    EXPECT_EQ(rio->url(), QStringLiteral("http://h/x"));
    EXPECT_TRUE(rio->wsdlLocation().isEmpty());
}

TEST(DocServicesFiles, RoundTripAndBlockBoundaries) {
    QTemporaryDir dir;
    // The sizes lie on and around multiples of 1024: empty, one byte short, exact, two blocks, one
    // byte over, and a larger file. For size 0 a file must still be created, since it is opened
    // below.
    for (const qsizetype size : {0, 1, 1023, 1024, 2048, 2049, 70'000}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) {
            // The pattern starts 7, 38, 69 and wraps at 256. As 31 is odd, 256 bytes in a row
            // contain every byte value once, including zero and the line-break bytes that a
            // text-mode copy could alter.
            bytes[i] = static_cast<char>(i * 31 + 7);
        }
        const QString name = dir.filePath(QStringLiteral("f%1.bin").arg(size));
        TIntegrationClientCustomObject::ByteArrayToFile(bytes, name);
        // Reading back with QFile first checks the writer by itself, so that matching mistakes in
        // the writer and the reader can't cancel out.
        QFile independent(name);
        ASSERT_TRUE(independent.open(QIODevice::ReadOnly));
        EXPECT_EQ(independent.readAll(), bytes) << size;
        EXPECT_EQ(TIntegrationClientCustomObject::FileToByteArray(name), bytes) << size;
    }
    // An existing file is truncated.
    const QString name = dir.filePath(QStringLiteral("f70000.bin"));
    // The name belongs to the 70,000-byte file left by the loop. Without truncation, 69,998 old
    // bytes would follow the two new ones.
    TIntegrationClientCustomObject::ByteArrayToFile("ab", name);
    EXPECT_EQ(TIntegrationClientCustomObject::FileToByteArray(name), QByteArray("ab"));
}

// The file is written the way the log form writes a fetched document: a link of that name is
// replaced, never written through, and nothing half-written is left beside it.
TEST(DocServicesFiles, ALinkOfThatNameIsReplacedNotFollowed) {
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("ajeno.txt"));
    {
        // The inner block closes the file, so its content is on disk before the link is made and
        // read through.
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("intacto");
    }
    const QString name = dir.filePath(QStringLiteral("documento.pdf"));
    // The first argument is the target, the second the link to create, so documento.pdf points to
    // ajeno.txt.
    ASSERT_TRUE(QFile::link(victim, name));
    TIntegrationClientCustomObject::ByteArrayToFile("nuevo", name);
    EXPECT_FALSE(QFileInfo(name).isSymLink());
    EXPECT_EQ(TIntegrationClientCustomObject::FileToByteArray(name), QByteArray("nuevo"));
    EXPECT_EQ(TIntegrationClientCustomObject::FileToByteArray(victim), QByteArray("intacto"));
    // Two entries are expected, the untouched target and the new document. Hidden and system
    // entries are listed too, so a leftover temporary file would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(DocServicesFiles, FailuresRaiseInOutErrors) {
    QTemporaryDir dir;
    // The folder named no doesn't exist, so the same path fails for reading and for creating.
    const QString missing = dir.filePath(QStringLiteral("no/such.bin"));
    try {
        TIntegrationClientCustomObject::FileToByteArray(missing);
        // Reached only if nothing was thrown. FAIL also leaves the test function, so the second
        // half then doesn't run.
        FAIL();
    } catch (const EInOutError& e) {
        // Only the start of the message is compared, up to the path; what follows is left open.
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("No se pudo abrir el archivo ") + missing))
            << e.message().toStdString();
    }
    try {
        TIntegrationClientCustomObject::ByteArrayToFile("x", missing);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("No se pudo crear el archivo ") + missing))
            << e.message().toStdString();
    }
}

// The development service, a real file of 50 MB, fetched the way the log form fetches it.
TEST(DocServicesEndToEnd, FiftyMegabyteDocumentArrivesByteForByte) {
    QTemporaryDir documents;
    QTemporaryDir dictionaries;
    QByteArray bytes(50 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(42);
    // Fills the buffer as 32-bit words: 52,428,800 bytes make 13,107,200 words with no remainder,
    // so no uninitialized byte is left.
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    {
        QFile file(documents.filePath(QStringLiteral("grande.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        QFile index(documents.filePath(QStringLiteral("index.json")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // The index ties the three search keys to a file name. It is written and closed, like the
        // document, before the service starts.
        index.write(R"({"documentos": [{"radicado": "20240000123", "expediente": "EXP-9",
                        "identificador": "DOC-1", "archivo": "grande.pdf"}]})");
    }
    devservices::DevServices services({documents.path(), dictionaries.path(), 0, 0});
    services.start();

    THTTPrioClientObject online;
    EXPECT_EQ(online.IsServiceOnline(services.documentUrl()).CODIGO_SALIDA.value(), 0);

    THTTPrioZelnaClientObject client;
    client.URL = services.documentUrl();
    client.SKEY.Radicado = 20240000123.0;
    client.SKEY.Expediente = QStringLiteral("EXP-9");
    client.SKEY.Identificador = QStringLiteral("DOC-1");
    const QByteArray fetched = client.GetFileUploadByKey();
    EXPECT_EQ(client.SALIDA.CODIGO_SALIDA.value(), 0)
        << client.SALIDA.DESCRIPCION_SALIDA.value().toStdString();
    // The size is checked first and ends the test if wrong. The contents are then compared inside
    // EXPECT_TRUE, because EXPECT_EQ would print both 50 MB arrays on a mismatch.
    ASSERT_EQ(fetched.size(), bytes.size());
    EXPECT_TRUE(fetched == bytes);

    // Two of the three keys still match, and that is not enough: the fetch gives no bytes and the
    // service's own message reaches SALIDA.
    client.SKEY.Identificador = QStringLiteral("OTRO");
    EXPECT_TRUE(client.GetFileUploadByKey().isEmpty());
    EXPECT_EQ(client.SALIDA.DESCRIPCION_SALIDA.value(),
              QStringLiteral("No existe un documento para la llave indicada"));
}

} // namespace
} // namespace tarvik
