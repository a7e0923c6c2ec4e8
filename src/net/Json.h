// Writing JSON text: strings escaped and always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// `utf8` as a JSON string literal with its quotes; bytes that are not well-formed UTF-8 become U+FFFD.
std::string JsonString(std::string_view utf8);
// A text of the game (in `charCode`) as a JSON string literal.
std::string JsonGameString(std::string_view text, int charCode);

} // namespace velmora
