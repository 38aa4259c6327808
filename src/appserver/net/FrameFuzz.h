#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvik::appserver::net {

// Feeds arbitrary bytes through everything a server or client decodes from a peer:
// frame cutting, values and each message reader. Returns normally for any input;
// a crash, a sanitizer report or an unexpected exception is a fault.
void decodeUntrustedBytes(const std::uint8_t* data, std::size_t size);

} // namespace tarvik::appserver::net
