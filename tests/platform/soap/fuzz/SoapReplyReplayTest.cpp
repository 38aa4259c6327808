#include "SoapReplyFuzz.h"
#include "support/Mutations.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tarvik::soap {
namespace {

QByteArray seed(const QString& name) {
    QFile file(QDir(QStringLiteral(TARVIK_SOAP_FUZZ_CORPUS)).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<QByteArray> seeds() {
    std::vector<QByteArray> out;
    const QDir corpus(QStringLiteral(TARVIK_SOAP_FUZZ_CORPUS));
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name)) {
        out.push_back(seed(name));
    }
    return out;
}

// The seeds reach the paths they stand for: a record, a fault, and base64 elements decoded
// to their bytes.
TEST(SoapReplyReplay, SeedsReachTheirPaths) {
    const QString record = readReply(seed(QStringLiteral("reply.xml")), 200, 0);
    EXPECT_TRUE(record.startsWith(u"ok <http://schemas.xmlsoap.org/soap/envelope/|Envelope|"))
        << record.toStdString();
    EXPECT_TRUE(record.contains(u">Expediente de Peña & Asociados#")) << record.toStdString();
    EXPECT_TRUE(record.contains(u"|Fecha||nil nil=true>")) << record.toStdString();
    EXPECT_TRUE(record.endsWith(u" body GetInfoExpedienteResponse")) << record.toStdString();

    EXPECT_EQ(readReply(seed(QStringLiteral("fault.xml")), 500, 3),
              u"fault a:ActionNotSupported No se encontró el expediente solicitado");

    const QString binary = readReply(seed(QStringLiteral("base64.xml")), 200, 5);
    EXPECT_TRUE(binary.contains(u"|ObjectFile|>#255044462d312e340a25")) << binary.toStdString();
    EXPECT_TRUE(binary.contains(u"|data|>#0001020304<")) << binary.toStdString();
    EXPECT_TRUE(binary.contains(u"|data|>#686f6c61<")) << binary.toStdString();
    EXPECT_TRUE(binary.contains(u"|Nombre|>informe.pdf#")) << binary.toStdString();

    for (const QByteArray& input : seeds()) {
        EXPECT_EQ(readUntrustedReply(input), QString()) << input.constData();
    }
}

// Bytes that matter to the reader (markup, references, base64 letters and padding), cut-offs
// and repeated stretches of the seeds, with a fixed seed so that a failure can be replayed.
// The libFuzzer target explores further.
TEST(SoapReplyReplay, MutatedRepliesReadTheSameInEveryChunking) {
    static const char kTricky[] = "<>/&;#=\"'!?[]: \r\nAQ+x";
    std::mt19937 random(20240611);
    const std::vector<QByteArray> base = seeds();
    ASSERT_FALSE(base.empty());
    for (int i = 0; i < 3000; ++i) {
        const QByteArray input = test::mutate(base[random() % base.size()], random,
                                              std::string_view(kTricky, sizeof kTricky - 1));
        const QString disagreement = readUntrustedReply(input);
        ASSERT_EQ(disagreement, QString()) << "input " << i << ":\n" << input.constData();
    }
}

} // namespace
} // namespace tarvik::soap
