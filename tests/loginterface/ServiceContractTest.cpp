// The contract the document-service proxy calls by and the development service publishes:
// every header element a header record writes is declared there with a type its text fits.
#include "loginterface/docservices/MTOMClientLibrary.h"
#include "platform/soap/XmlElement.h"

#include <QXmlStreamWriter>
#include <gtest/gtest.h>

#include <functional>

namespace tarvik {
namespace {

// One parameter row: write receives a writer with an element already open and adds a header
// record's elements inside it. The name labels the row in failure output and becomes the suffix of
// the generated test's name.
struct HeaderCase {
    const char* name;
    std::function<void(QXmlStreamWriter&)> write;
};

// GoogleTest finds this by argument-dependent lookup when it reports a parameter. Without it the
// row would be dumped as raw bytes, since a std::function has no printable form.
void PrintTo(const HeaderCase& row, std::ostream* os) {
    *os << row.name;
}

// Answers from the parsers' success flags alone; the parsed numbers are discarded. Int and Long
// share one parser writing to a 64-bit integer, and types outside the three numeric ones accept
// whatever text they get.
bool fits(soap::XsdType type, const QString& text) {
    qint64 integer = 0;
    double number = 0;
    switch (type) {
    case soap::XsdType::Int:
    case soap::XsdType::Long:
        return soap::parseXsdInt(text, &integer);
    case soap::XsdType::Double:
        return soap::parseXsdDouble(text, &number);
    default:
        return true;
    }
}

class HeaderContractTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderContractTest, EveryWrittenElementIsDeclaredWithAFittingType) {
    QByteArray xml;
    {
        // The inner scope ends the writer's life before the buffer is parsed. The Header element
        // supplies the single root that XML requires, as a record may write several sibling
        // elements.
        QXmlStreamWriter writer(&xml);
        writer.writeStartElement(QStringLiteral("Header"));
        GetParam().write(writer);
        writer.writeEndElement();
    }
    const auto root = soap::parseXml(xml);
    ASSERT_TRUE(root);
    // Without this check a record that wrote nothing would pass, because the loop below would have
    // no element to compare.
    ASSERT_FALSE(root->children.empty());
    const soap::ServiceContract& contract = HTTPRIOServiceContract();
    for (const auto& element : root->children) {
        EXPECT_EQ(element->namespaceUri, contract.headerNamespace);
        const auto declared =
            std::find_if(contract.headerElements.cbegin(), contract.headerElements.cend(),
                         [&](const soap::ContractField& f) { return f.name == element->name; });
        // An assertion and not an expectation: the next line dereferences the iterator, which must
        // not be the end of the list.
        ASSERT_NE(declared, contract.headerElements.cend()) << element->name.toStdString();
        EXPECT_TRUE(fits(declared->type, element->text))
            << element->name.toStdString() << " = " << element->text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, HeaderContractTest,
                         ::testing::Values(HeaderCase{"KeyHeader",
                                                      [](QXmlStreamWriter& w) {
                                                          T_KEY_HEADER key;
                                                          // The negative value puts a minus sign into the
                                                          // written text, which the declared type has to
                                                          // accept. Members left unset are written, if at all,
                                                          // with their defaults.
                                                          key.EMPRESA = -3;
                                                          key.PROGRAMA = QStringLiteral("QGnRexan");
                                                          key.ObjectToSOAP(w);
                                                      }},
                                           HeaderCase{"ZelnaKey",
                                                      [](QXmlStreamWriter& w) {
                                                          T_KEY_ZELNA key;
                                                          key.Identificacion = 80012345.5;
                                                          // 12345678901 is above 2147483647, the 32-bit
                                                          // maximum, so the value survives only if the record
                                                          // and its text keep 64 bits.
                                                          key.Radicado = 12345678901;
                                                          key.ObjectToSOAP(w);
                                                      }},
                                           HeaderCase{"SearchKey",
                                                      [](QXmlStreamWriter& w) {
                                                          T_KEY_SEARCH_ZELNA key;
                                                          key.Radicado = 12345678901;
                                                          key.ObjectToSOAP(w);
                                                      }},
                                           HeaderCase{"Serial",
                                                      [](QXmlStreamWriter& w) {
                                                          T_ZELNA_SERIAL serial;
                                                          // Radicado holds text in this record, where the two
                                                          // cases above give it a number. "R-7" would not
                                                          // parse as a number, so a numeric declaration of the
                                                          // element it writes would fail in fits.
                                                          serial.Radicado = QStringLiteral("R-7");
                                                          serial.Identificacion = 1.25;
                                                          serial.ObjectToSOAP(w);
                                                      }}),
                         [](const ::testing::TestParamInfo<HeaderCase>& row) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes and needs them unique, so a new row's name must keep to
                             // that.
                             return std::string(row.param.name);
                         });

// Each operation the client objects call declares the headers they send with it.
TEST(ServiceContractTest, OperationsReadTheHeadersTheirCallersSend) {
    const soap::ServiceContract& contract = HTTPRIOServiceContract();
    // The count is asserted first because front() and back() on an empty list are undefined.
    // Together the three checks pin the list's length and both ends, so an added operation has to
    // be reflected here.
    ASSERT_EQ(contract.operations.size(), 13);
    EXPECT_EQ(contract.operations.front().name, u"DeleteFileByKey");
    EXPECT_EQ(contract.operations.back().name, u"GetInfoExpedienteBySerie");
    const QStringList upload = contract.operation(u"GetFileUploadByKey")->headers;
    for (const char* name : {"RADICADO", "EXPEDIENTE", "IDENTIFICADOR", "EMPRESA", "PASSWORD"}) {
        EXPECT_TRUE(upload.contains(QLatin1String(name))) << name;
    }
    EXPECT_TRUE(contract.operation(u"IsServiceOnline")->headers.isEmpty());
    // The action ends in the operation's name after the service interface, and the result element
    // is the operation's name with Result appended: GetFileUploadByKey gives
    // GetFileUploadByKeyResult.
    EXPECT_EQ(contract.soapAction(QStringLiteral("IsServiceOnline")),
              u"Norvexa.HTTPRIO.Documentation/IHTTPRIOServiceManager/IsServiceOnline");
    EXPECT_EQ(contract.resultName(QStringLiteral("GetFileUploadByKey")),
              u"GetFileUploadByKeyResult");
}

} // namespace
} // namespace tarvik
