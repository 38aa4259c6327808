/*
 * Runs one block of arbitrary bytes through the frame decoder and then through the message
 * readers. Frames cut by the decoder go one by one to decodeFrame, which gives the same payload to
 * each reader in turn; afterwards the whole input is decoded once more as a bare payload.
 * EProtocolError is the expected answer to bad bytes and is swallowed, while other exceptions
 * mostly escape to the caller as findings.
 */
#include "FrameFuzz.h"

#include "FrameCodec.h"
#include "Protocol.h"

namespace tarvik::appserver::net {

namespace {
// Small limits, so that the fuzzer reaches them with short inputs.
WireLimits fuzzLimits() {
    WireLimits limits;
    limits.maxFrameBytes = 64 * 1024;
    limits.maxDepth = 8;
    limits.maxTextBytes = 4096;
    limits.maxArrayItems = 1024;
    return limits;
}

void decodeFrame(const QByteArray& frame, const WireLimits& limits) {
    // Each attempt starts a fresh WireReader at the first byte, so a reader that stops halfway
    // does not shift or hide the input of the next one.
    const auto attempt = [&](const auto& read) {
        try {
            WireReader r(frame, limits);
            read(r);
        } catch (const EProtocolError&) {
        }
    };
    attempt([](WireReader& r) {
        r.readValue();
        r.expectEnd();
    });
    attempt([](WireReader& r) { readParams(r); });
    attempt([](WireReader& r) { readDelta(r); });
    attempt([](WireReader& r) { readApplyResult(r); });
    attempt([](WireReader& r) {
        qsizetype rows = 0;
        readPacketHeader(r, rows);
    });
    attempt([](WireReader& r) {
        RowStore rows({TFieldType::ftInteger, TFieldType::ftString, TFieldType::ftDateTime,
                       TFieldType::ftBlob, TFieldType::ftFloat, TFieldType::ftBoolean});
        readRowChunk(r, rows, 100);
    });
    attempt([](WireReader& r) {
        // throwFailure expects the array header and the status to be consumed already, as the
        // client does before calling it.
        r.readArrayHeader();
        const auto status = Status(r.readInt());
        // A well-formed failure reply ends in a rebuilt server exception, which is a normal result
        // here. EProtocolError is passed on to attempt, which handles it like any other malformed
        // payload.
        try {
            throwFailure(status, r);
        } catch (const EProtocolError&) {
            throw;
        } catch (const Exception&) {
        }
    });
}
} // namespace

void decodeUntrustedBytes(const std::uint8_t* data, std::size_t size) {
    const WireLimits limits = fuzzLimits();
    FrameDecoder decoder(limits.maxFrameBytes);
    // Split the input in two feeds, so that frames cut across reads are covered too.
    const std::size_t half = size / 2;
    const auto* bytes = reinterpret_cast<const char*>(data);
    try {
        decoder.feed(QByteArrayView(bytes, qsizetype(half)));
        while (auto frame = decoder.next()) {
            decodeFrame(*frame, limits);
        }
        decoder.feed(QByteArrayView(bytes + half, qsizetype(size - half)));
        while (auto frame = decoder.next()) {
            decodeFrame(*frame, limits);
        }
    } catch (const EProtocolError&) {
    }
    // The same bytes read as one payload, without a frame around them.
    decodeFrame(QByteArray(bytes, qsizetype(size)), limits);
}

} // namespace tarvik::appserver::net
