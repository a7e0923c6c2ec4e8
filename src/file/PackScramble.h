// The XOR layer of archives: byte i of a run is combined with key byte ((phase + i) mod 20).
#pragma once

#include "file/PackKey.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

void XorWithKey(void* data, std::size_t length, const TPackKey& key, std::uint64_t phase);

} // namespace velmora
