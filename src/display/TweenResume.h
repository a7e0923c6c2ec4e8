// The progress of a running tween as text, carried by the tween's block in a saved game so that a loaded game
// continues the tween where it was, whatever the clock of the loading run.
#pragma once

#include "display/Tween.h"

#include <cstdint>
#include <string>

namespace velmora {

// The fields of the tween with where its current run starts relative to `now` (its progress, not a clock value).
std::string EncodeTweenResume(const CTweenFields& fields, bool started, std::uint32_t now);

// Reads what EncodeTweenResume wrote. True when the text is not such a record or a value is out of range (the
// text comes from a file): the outputs are then unchanged.
[[nodiscard]] bool DecodeTweenResume(const std::string& text, CTweenFields& outFields, bool& outStarted,
                                     std::int32_t& outStartOffset);

} // namespace velmora
