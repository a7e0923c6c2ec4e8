// Decimal text to integers, as atoi reads it but without undefined overflow.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// Leading white space, an optional sign and decimal digits; anything else ends the number; no digits gives 0.
// Values beyond 32 bits are clamped.
std::int32_t ParseDecimal(std::string_view text);

} // namespace velmora
