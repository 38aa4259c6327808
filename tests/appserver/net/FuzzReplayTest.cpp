#include "appserver/net/FrameCodec.h"
#include "appserver/net/FrameFuzz.h"
#include "appserver/net/Protocol.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <random>

namespace tarvik::appserver::net {
namespace {

// Well-formed frames of every kind, the seeds the mutations start from.
std::vector<QByteArray> seeds() {
    std::vector<QByteArray> out;
    const auto add = [&](const std::function<void(WireWriter&)>& body) {
        WireWriter w;
        body(w);
        out.push_back(encodeFrame(w.data()));
    };
    add([](WireWriter& w) {
        w.writeArrayHeader(2);
        w.writeText(QString::fromLatin1(kProtocolName));
        w.writeInt(kProtocolVersion);
    });
    add([](WireWriter& w) {
        w.writeArrayHeader(4);
        w.writeInt(int(Op::GetRecords));
        w.writeText(QStringLiteral("SPrvdrGnRexan"));
        w.writeText(QStringLiteral("SELECT * FROM GN_REXAN WHERE COD_EMPR = :P_COD_EMPR"));
        writeParams(w, {{QStringLiteral("P_COD_EMPR"), TFieldType::ftInteger, 1},
                        {QStringLiteral("D"), TFieldType::ftDateTime,
                         QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC)}});
    });
    add([](WireWriter& w) {
        Delta delta;
        delta.fields = {{QStringLiteral("A"), TFieldType::ftInteger},
                        {QStringLiteral("B"), TFieldType::ftBlob}};
        delta.rows = {
            {TUpdateKind::ukModify, {1, QByteArray("xy")}, {2, QVariant()}, {true, true}}};
        writeDelta(w, delta);
    });
    add([](WireWriter& w) {
        ApplyResult result;
        result.errorCount = 1;
        result.errors = {{0,
                          TUpdateKind::ukDelete,
                          QStringLiteral("m"),
                          QStringLiteral("e"),
                          {QDate(2020, 1, 1), QTime(1, 2)}}};
        writeApplyResult(w, result);
    });
    add([](WireWriter& w) {
        DataPacket packet;
        packet.fields = {{QStringLiteral("ID"), TFieldType::ftInteger}};
        packet.rows = RowStore({TFieldType::ftInteger});
        packet.rows.appendRow({1});
        writePacketHeader(w, packet);
    });
    add([](WireWriter& w) {
        w.writeValue(QVariantList{QStringList{QStringLiteral("a")}, 1.5, true,
                                  QVariant(QMetaType::fromType<QString>()),
                                  QVariantList{QVariantList{qlonglong(1) << 50}}});
    });
    // A row frame of the columns the decoder is tried with.
    RowStore rows({TFieldType::ftInteger, TFieldType::ftString, TFieldType::ftDateTime,
                   TFieldType::ftBlob, TFieldType::ftFloat, TFieldType::ftBoolean});
    rows.appendRow({-7, QStringLiteral("año"), QDateTime(QDate(2024, 5, 6), QTime(7, 8)),
                    QByteArray("\x00\x01", 2), 2.5, true});
    rows.appendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false});
    qsizetype count = 0;
    out.push_back(encodeFrame(encodeRowChunk(rows, 0, count)));
    return out;
}

// Bit flips, cut-offs, inserted bytes and rewritten lengths of the seeds, with a fixed
// seed so that a failure can be replayed. The libFuzzer target explores further.
TEST(FrameDecoderReplay, MutatedFramesNeverCrashTheDecoder) {
    std::mt19937 random(20240501);
    const std::vector<QByteArray> base = seeds();
    for (int i = 0; i < 20000; ++i) {
        QByteArray input = base[random() % base.size()];
        if (random() % 3 == 0) {
            input += base[random() % base.size()];
        }
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits && !input.isEmpty(); ++e) {
            const qsizetype at = qsizetype(random() % quint32(input.size()));
            switch (random() % 4) {
            case 0:
                input[at] = char(input[at] ^ char(1 << (random() % 8)));
                break;
            case 1:
                input.truncate(at);
                break;
            case 2:
                input.insert(at, char(random() % 256));
                break;
            default:
                input[at] = char(0xff);
                break;
            }
        }
        ASSERT_NO_THROW(decodeUntrustedBytes(reinterpret_cast<const std::uint8_t*>(input.data()),
                                             std::size_t(input.size())))
            << "input " << i;
    }
}

} // namespace
} // namespace tarvik::appserver::net
