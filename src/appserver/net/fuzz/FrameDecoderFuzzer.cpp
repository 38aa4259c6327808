/*
 * Entry point libFuzzer calls with each generated input, handed on to decodeUntrustedBytes.
 */
#include "appserver/net/FrameFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvik::appserver::net::decodeUntrustedBytes(data, size);
    return 0;
}
