/*
 * Passes each libFuzzer input to readUntrustedReply and turns a disagreement between the readings
 * into an abort, which libFuzzer records as a crash.
 */
#include "SoapReplyFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString disagreement = tarvik::soap::readUntrustedReply(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!disagreement.isEmpty()) {
        std::fprintf(stderr, "%s\n", disagreement.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
