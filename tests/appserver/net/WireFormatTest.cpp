/*
 * Checks the binary format between client and server at three levels: single values,
 * length-prefixed frames, and whole messages such as deltas, row chunks and errors. The usual
 * pattern writes with a WireWriter, reads the same bytes with a WireReader and ends with
 * expectEnd, which catches a reader that consumed too little. Malformed input is built by hand as
 * bytes and must be refused with an exact message. Within a message, reads have to follow the
 * order of the writes, because the position in the buffer is the only link between them.
 */
#include "appserver/net/WireFormat.h"
#include "appserver/net/FrameCodec.h"
#include "appserver/net/Protocol.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

namespace tarvik::appserver::net {
namespace {

// The writer must outlive the reading, since the reader works on its data. Errors are not caught,
// so a value that cannot be written or read fails the calling test.
QVariant roundTrip(const QVariant& value) {
    WireWriter w;
    w.writeValue(value);
    WireReader r(w.data(), WireLimits{});
    QVariant back = r.readValue();
    r.expectEnd();
    return back;
}

// Returns an empty string when the payload decodes completely. expectEnd is inside the try block,
// so leftover bytes are reported like any other decoding error.
QString decodeError(const QByteArray& payload, const WireLimits& limits = {}) {
    try {
        WireReader r(payload, limits);
        r.readValue();
        r.expectEnd();
    } catch (const EProtocolError& e) {
        return e.message();
    }
    return {};
}

TEST(WireValue, EveryCarriedTypeComesBackWithItsTypeAndValue) {
    // The values sit where types or edges are easily lost: an untyped null next to typed ones, the
    // smallest 32-bit and 64-bit integers, a qlonglong of 5 that would fit an int, a time one
    // millisecond before midnight, and the same moment of day as local, UTC and fixed-offset time.
    const QVariantList cases{
        QVariant(),
        QVariant(QMetaType::fromType<QString>()),
        QVariant(QMetaType::fromType<int>()),
        true,
        false,
        0,
        -1,
        INT32_MIN,
        qlonglong(INT64_MIN),
        qlonglong(1) << 40,
        qlonglong(5),
        3.25,
        -0.0,
        QString(),
        QStringLiteral("Ñandú €"),
        QDate(1899, 12, 30),
        QTime(23, 59, 59, 999),
        QDateTime(QDate(2024, 2, 29), QTime(13, 45, 1, 7)),
        QDateTime(QDate(2024, 2, 29), QTime(13, 45), Qt::UTC),
        QDateTime(QDate(2024, 2, 29), QTime(13, 45), Qt::OffsetFromUTC, -5 * 3600),
        QByteArray("\0\1\2", 3),
        QVariantList{1, QStringLiteral("a"), QVariantList{QVariant(), 2.5}},
        QStringList{QStringLiteral("x"), QString()},
    };
    for (const QVariant& value : cases) {
        const QVariant back = roundTrip(value);
        // QVariant compares numbers by value across types, so an int 5 would equal a qlonglong 5.
        // Type and nullness therefore need checks of their own besides equality.
        EXPECT_EQ(back.metaType(), value.metaType()) << value.typeName();
        EXPECT_EQ(back.isNull(), value.isNull()) << value.typeName();
        EXPECT_EQ(back, value) << value.toString().toStdString();
    }
}

TEST(WireValue, DateTimeKeepsItsWallClockAndZone) {
    // In Central European time the clocks went from 02:00 to 03:00 on this night, so 02:30 does
    // not exist in such a zone. The result is therefore compared with what Qt made of the local
    // value, not with the literals.
    const QDateTime local(QDate(2023, 3, 26), QTime(2, 30));
    const QDateTime back = roundTrip(local).toDateTime();
    EXPECT_EQ(back.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(back.date(), local.date());
    EXPECT_EQ(back.time(), local.time());
    const QDateTime offset(QDate(2023, 3, 26), QTime(2, 30), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(roundTrip(offset).toDateTime().offsetFromUtc(), 3600);
}

TEST(WireValue, UncarriableTypeIsAConversionError) {
    WireWriter w;
    try {
        // A map has no form on the wire. The refusal comes while writing and as EConvertError, not
        // as the EProtocolError used for malformed input.
        w.writeValue(QVariantMap{{QStringLiteral("a"), 1}});
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("El tipo de valor QVariantMap no se puede "
                                              "transmitir al servidor de aplicaciones"));
    }
}

// Takes ints because a value such as 0xff in a braced list of char would be a narrowing error
// where char is signed; the cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (const int v : list) {
        b.append(char(v));
    }
    return b;
}

TEST(WireValue, MalformedInputIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        QByteArray payload;
        QString message;
    };
    // Forty lists of one element, each inside the one before, around a single null. That is beyond
    // the 32 levels allowed, and the bytes are otherwise well formed, so depth is the only reason
    // to refuse them.
    QByteArray deep;
    for (int i = 0; i < 40; ++i) {
        deep += bytes({12, 1, 0, 0, 0});
    }
    deep += bytes({0});
    // Counts and lengths are four bytes, lowest first: 0xff, 0xff, 0x0f, 0 is 1048575, which is
    // below the limit of 4194304 but more than the remaining byte can hold, whereas 2147483647
    // fails on the limit first. The time is 0x05265c00 = 86400000 milliseconds, exactly 24 hours
    // and so one past the last valid value. In the UTF-8 case 0xc3 opens a two-byte character, but
    // 0x28 cannot continue it.
    const std::vector<Case> cases{
        {"unknown tag", bytes({99}),
         QStringLiteral("Mensaje mal formado: etiqueta de tipo "
                        "desconocida 99")},
        {"truncated int", bytes({4, 1, 2}),
         QStringLiteral("Mensaje mal formado: el mensaje termina antes de tiempo")},
        {"text longer than the frame", bytes({7, 10, 0, 0, 0, 'a'}),
         QStringLiteral("Mensaje mal formado: el mensaje termina antes de tiempo")},
        {"array count beyond the bytes", bytes({12, 0xff, 0xff, 0x0f, 0, 0}),
         QStringLiteral("Mensaje mal formado: lista de 1048575 elementos más larga que el "
                        "mensaje")},
        {"array count above the limit", bytes({12, 0xff, 0xff, 0xff, 0x7f}),
         QStringLiteral("Mensaje mal formado: lista de 2147483647 elementos, el máximo es "
                        "4194304")},
        {"deep nesting", deep,
         QStringLiteral("Mensaje mal formado: más de 32 niveles de listas anidadas")},
        {"invalid UTF-8", bytes({7, 2, 0, 0, 0, 0xc3, 0x28}),
         QStringLiteral("Mensaje mal formado: texto que no es UTF-8 válido")},
        {"time past midnight", bytes({9, 0x00, 0x5c, 0x26, 0x05}),
         QStringLiteral("Mensaje mal formado: hora no válida")},
        {"typed null of null", bytes({1, 0}),
         QStringLiteral("Mensaje mal formado: tipo de nulo desconocido 0")},
        {"trailing bytes", bytes({0, 0, 0}),
         QStringLiteral("Mensaje mal formado: 2 bytes de más al final")},
        {"empty", QByteArray(),
         QStringLiteral("Mensaje mal formado: el mensaje termina antes de tiempo")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeError(c.payload), c.message) << c.name;
    }
}

TEST(WireValue, TextLimitIsEnforcedBeforeReading) {
    WireLimits limits;
    limits.maxTextBytes = 3;
    // All four announced bytes are present, so only the limit can be the reason to refuse. The
    // second call shows that a text of exactly the maximum length is accepted.
    EXPECT_EQ(decodeError(bytes({7, 4, 0, 0, 0, 'a', 'b', 'c', 'd'}), limits),
              QStringLiteral("Mensaje mal formado: texto de 4 bytes, el máximo es 3"));
    EXPECT_EQ(decodeError(bytes({7, 3, 0, 0, 0, 'a', 'b', 'c'}), limits), QString());
}

TEST(FrameDecoder, CutsAStreamFedByteByByteIntoFrames) {
    const QByteArray stream = encodeFrame("abc") + encodeFrame("d") + encodeFrame("ef");
    FrameDecoder decoder(16);
    QStringList frames;
    for (const char c : stream) {
        decoder.feed(QByteArrayView(&c, 1));
        // Drains the decoder after each feed, because in general one feed can complete several
        // frames. Here "abc" becomes available with the seventh byte: four of header and three of
        // content.
        while (auto frame = decoder.next()) {
            frames.append(QString::fromLatin1(*frame));
        }
    }
    EXPECT_EQ(frames, (QStringList{"abc", "d", "ef"}));
    EXPECT_FALSE(decoder.hasPartialFrame());
}

TEST(FrameDecoder, RefusesBadLengthsAsSoonAsTheHeaderArrives) {
    FrameDecoder oversized(16);
    // The frame header has its highest byte first, unlike the lengths inside a message. No content
    // follows, so the refusal cannot depend on waiting for 17 bytes to arrive.
    oversized.feed(bytes({0, 0, 0, 17}));
    try {
        oversized.next();
        FAIL() << "no error";
    } catch (const EProtocolError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Trama de 17 bytes, el máximo es 16"));
    }
    FrameDecoder empty(16);
    // A frame of length zero is refused as well, not returned as an empty one.
    empty.feed(bytes({0, 0, 0, 0}));
    EXPECT_THROW(empty.next(), EProtocolError);
    FrameDecoder truncated(16);
    truncated.feed(bytes({0, 0, 0, 5, 'a'}));
    // Too few bytes is no error for the decoder, since the rest may still come. hasPartialFrame
    // lets the caller notice that a stream stopped in the middle: here one of five bytes is there.
    EXPECT_FALSE(truncated.next().has_value());
    EXPECT_TRUE(truncated.hasPartialFrame());
}

TEST(Messages, ParamsFieldsDeltaAndApplyResultSurviveTheWire) {
    const ParamList params{
        {QStringLiteral("P_COD_EMPR"), TFieldType::ftInteger, 7},
        {QStringLiteral("PDT_ACT_HORA_INIC"), TFieldType::ftDateTime,
         QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
        {QStringLiteral("X"), TFieldType::ftUnknown, QVariant()},
    };
    Delta delta;
    delta.fields = {{QStringLiteral("COD"), TFieldType::ftInteger, 0, true, false,
                     quint8(pfInUpdate | pfInWhere | pfInKey)},
                    {QStringLiteral("NOM"), TFieldType::ftString, 40, false, true, pfInUpdate}};
    // Old values come before new ones. An insert has no old values and a delete no new ones, so
    // the lists differ in length and must come back empty, not filled with nulls.
    delta.rows = {
        {TUpdateKind::ukModify, {1, QStringLiteral("a")}, {1, QStringLiteral("b")}, {false, true}},
        {TUpdateKind::ukInsert, {}, {2, QStringLiteral("c")}, {true, true}},
        {TUpdateKind::ukDelete, {3, QVariant()}, {}, {}}};
    ApplyResult result;
    result.errorCount = 2;
    result.errors = {{0,
                      TUpdateKind::ukModify,
                      QStringLiteral("Registro cambiado por otro usuario"),
                      QStringLiteral("0 rows"),
                      {1, QStringLiteral("z")}},
                     {2, TUpdateKind::ukDelete, QStringLiteral("m"), QString(), {}}};

    // The three messages share one buffer, so a reader that takes a byte too many or too few
    // spoils the next one, and expectEnd covers the last.
    WireWriter w;
    writeParams(w, params);
    writeDelta(w, delta);
    writeApplyResult(w, result);
    WireReader r(w.data(), WireLimits{});
    EXPECT_EQ(readParams(r), params);
    const Delta backDelta = readDelta(r);
    EXPECT_EQ(backDelta.fields, delta.fields);
    EXPECT_EQ(backDelta.rows, delta.rows);
    const ApplyResult backResult = readApplyResult(r);
    EXPECT_EQ(backResult.errorCount, 2);
    EXPECT_EQ(backResult.errors, result.errors);
    r.expectEnd();
}

TEST(Messages, RowsTravelInChunksThatRebuildTheStore) {
    DataPacket packet;
    packet.fields = {{QStringLiteral("ID"), TFieldType::ftInteger},
                     {QStringLiteral("TXT"), TFieldType::ftMemo},
                     {QStringLiteral("WHEN"), TFieldType::ftDateTime}};
    packet.keyFields = {QStringLiteral("ID")};
    packet.rows = RowStore({TFieldType::ftInteger, TFieldType::ftMemo, TFieldType::ftDateTime});
    // Large enough to force a split: 143 of the 1000 rows are null and the other 857 carry 3000
    // characters, at least 2571000 bytes in all, while a chunk must stay below 2097152.
    const QString big(3000, u'x');
    for (int i = 0; i < 1000; ++i) {
        packet.rows.appendRow({i, i % 7 == 0 ? QVariant() : QVariant(big),
                               QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(i)});
    }
    WireWriter w;
    writePacketHeader(w, packet);
    WireReader head(w.data(), WireLimits{});
    // writePacketHeader puts the status in front as the first element of the list, so the list
    // header and the status must be consumed before readPacketHeader can start.
    head.readArrayHeader();
    EXPECT_EQ(head.readInt(), int(Status::Ok));
    qsizetype rowCount = 0;
    DataPacket back = readPacketHeader(head, rowCount);
    // Fatal on a mismatch, because the loop below uses this count as its end and would otherwise
    // ask for rows that do not exist.
    ASSERT_EQ(rowCount, 1000);
    int chunks = 0;
    for (qsizetype first = 0; first < rowCount; ++chunks) {
        qsizetype count = 0;
        // encodeRowChunk decides how many rows fit and reports it in count. It has to take at
        // least one row each time, or this loop would not advance.
        const QByteArray chunk = encodeRowChunk(packet.rows, first, count);
        EXPECT_LT(chunk.size(), 2 * 1024 * 1024);
        first += count;
        WireReader r(chunk, WireLimits{});
        // Appends to the rows already received. The last argument is the number still missing,
        // 1000 at first, which bounds what a chunk may add.
        EXPECT_EQ(readRowChunk(r, back.rows, rowCount - back.rows.rowCount()), count);
    }
    EXPECT_GT(chunks, 1);
    EXPECT_EQ(back.fields, packet.fields);
    EXPECT_EQ(back.keyFields, packet.keyFields);
    ASSERT_EQ(back.rows.rowCount(), 1000);
    // A step of 97 picks eleven rows; 0 and 679 are multiples of 7, so the sample has null texts
    // as well as long ones.
    for (qsizetype i = 0; i < 1000; i += 97) {
        EXPECT_EQ(back.rows.row(i), packet.rows.row(i));
    }
}

TEST(Messages, ARowChunkLargerThanAnnouncedIsRefused) {
    RowStore rows({TFieldType::ftInteger});
    for (int i = 0; i < 5; ++i) {
        rows.appendRow({i});
    }
    qsizetype count = 0;
    const QByteArray chunk = encodeRowChunk(rows, 0, count);
    RowStore target({TFieldType::ftInteger});
    WireReader r(chunk, WireLimits{});
    try {
        // The chunk is intact and holds five rows; it is refused only because the receiver expects
        // no more than four.
        readRowChunk(r, target, 4);
        FAIL() << "no error";
    } catch (const EProtocolError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Mensaje mal formado: bloque de 5 filas cuando faltan 4"));
    }
}

// Row runs of one column each, written by hand: tag byte, then the value.
TEST(Messages, MalformedRowRunsAreRefusedAndAddNothing) {
    struct Case {
        const char* name;
        TFieldType type;
        QByteArray runs;
        qsizetype count;
        QString message;
    };
    const QString badRow = QStringLiteral("Mensaje mal formado: Fila %1 mal formada en los datos "
                                          "recibidos");
    // Lengths are passed explicitly because some runs contain a zero byte, where QByteArray would
    // otherwise stop. "abc" is a separate literal so that its letters are not read as more digits
    // of the hex escape. The time carries seven bits per byte, lowest first: 0 + 56*128 + 25*16384
    // + 41*2097152 = 86400000, again 24 hours. Row numbers in the messages start at 1: with three
    // rows counted and bytes for two, row 3 is the bad one.
    const std::vector<Case> cases{
        {"text cut short", TFieldType::ftString,
         QByteArray("\x01\x05"
                    "abc",
                    5),
         1, badRow.arg(1)},
        {"unknown tag", TFieldType::ftInteger, QByteArray("\x07\x02", 2), 1, badRow.arg(1)},
        {"true on an integer", TFieldType::ftInteger, QByteArray("\x02", 1), 1, badRow.arg(1)},
        {"endless varint", TFieldType::ftLargeint, QByteArray("\x01") + QByteArray(11, '\xff'), 1,
         badRow.arg(1)},
        {"time past midnight", TFieldType::ftTime, QByteArray("\x01\x80\xb8\x99\x29", 5), 1,
         badRow.arg(1)},
        {"text not UTF-8", TFieldType::ftMemo, QByteArray("\x01\x02\xc3\x28", 4), 1, badRow.arg(1)},
        {"overlong UTF-8", TFieldType::ftMemo, QByteArray("\x01\x02\xc0\xaf", 4), 1, badRow.arg(1)},
        {"float cut short", TFieldType::ftFloat, QByteArray("\x01\x00\x00", 3), 1, badRow.arg(1)},
        {"fewer rows than counted", TFieldType::ftInteger, QByteArray("\x01\x02\x00", 3), 3,
         badRow.arg(3)},
        {"bytes after the rows", TFieldType::ftInteger, QByteArray("\x01\x02\x00", 3), 1,
         QStringLiteral("Mensaje mal formado: 1 bytes de más tras las filas recibidas")},
    };
    for (const Case& c : cases) {
        WireWriter w;
        // Builds the same outer shape that encodeRowChunk produces, a list of row count and bytes,
        // so that only the runs themselves are wrong.
        w.writeArrayHeader(2);
        w.writeInt(c.count);
        w.writeBytes(c.runs);
        RowStore target({c.type});
        WireReader r(w.data(), WireLimits{});
        try {
            // The limit of 10 is above every count in the table, so no case is refused for having
            // too many rows.
            readRowChunk(r, target, 10);
            // Not fatal, unlike FAIL, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EProtocolError& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
        // In the case with too few rows, two good rows precede the error. They must not stay in
        // the store either, so a refused chunk leaves the target as it was.
        EXPECT_EQ(target.rowCount(), 0) << c.name;
    }
    // The same encodings, well formed, are taken.
    RowStore target({TFieldType::ftMemo});
    WireWriter w;
    w.writeArrayHeader(2);
    w.writeInt(2);
    // Two rows: 0x01, a length of 2 and the two UTF-8 bytes of "ñ", then a single zero byte for a
    // null.
    w.writeBytes(QByteArray("\x01\x02\xc3\xb1\x00", 5));
    WireReader r(w.data(), WireLimits{});
    EXPECT_EQ(readRowChunk(r, target, 10), 2);
    EXPECT_EQ(target.value(0, 0), QVariant(QStringLiteral("ñ")));
    EXPECT_TRUE(target.isNull(1, 0));
}

// Sends an exception through its encoded form and expects class E with this message. The list
// header and the status come first in the frame, and throwFailure reads the rest according to that
// status.
template <typename E>
void expectRaised(const std::exception& error, const QString& message) {
    const QByteArray frame = encodeFailure(error);
    WireReader r(frame, WireLimits{});
    r.readArrayHeader();
    const auto status = Status(r.readInt());
    try {
        throwFailure(status, r);
    } catch (const E& e) {
        // The catch clause also accepts classes derived from E, so the exact type is compared too.
        // This matters most for E = Exception, where a more specific class would otherwise pass.
        EXPECT_EQ(typeid(e), typeid(E));
        EXPECT_EQ(e.message(), message);
        return;
    } catch (...) {
        FAIL() << "wrong class for " << message.toStdString();
    }
}

TEST(Messages, ServerExceptionsAreRaisedAgainAsTheSameClass) {
    try {
        // EServerError gets its own check because it carries three texts, and the engine message
        // and the statement must survive along with the main one.
        const QByteArray frame = encodeFailure(EServerError(
            ServerError{QStringLiteral("No existe la tabla"), QStringLiteral("no such table: X"),
                        QStringLiteral("SELECT * FROM X")}));
        WireReader r(frame, WireLimits{});
        r.readArrayHeader();
        throwFailure(Status(r.readInt()), r);
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message, QStringLiteral("No existe la tabla"));
        EXPECT_EQ(e.error().engineMessage, QStringLiteral("no such table: X"));
        EXPECT_EQ(e.error().statement, QStringLiteral("SELECT * FROM X"));
    }
    expectRaised<EDatabaseError>(EDatabaseError(QStringLiteral("db")), QStringLiteral("db"));
    expectRaised<EConvertError>(EConvertError(QStringLiteral("cv")), QStringLiteral("cv"));
    expectRaised<EOutOfResources>(EOutOfResources(QStringLiteral("rs")), QStringLiteral("rs"));
    // Standard exceptions have no class of their own on the wire: bad_alloc arrives as
    // EOutOfMemory with a fixed text instead of its what(), while the runtime_error below becomes
    // a plain Exception that keeps its text.
    expectRaised<EOutOfMemory>(std::bad_alloc(),
                               QStringLiteral("Memoria insuficiente en el servidor de "
                                              "aplicaciones"));
    expectRaised<EAbort>(EAbort(), QStringLiteral("Operation aborted"));
    expectRaised<Exception>(std::runtime_error("boom"), QStringLiteral("boom"));
}

} // namespace
} // namespace tarvik::appserver::net
