// The debugger link's message in the shared block: a 32-bit little-endian length, then that many bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::size_t kLinkLengthBytes = 4;

std::string EncodeLinkMessage(std::string_view message);
// The message a block holds. True on failure: the block is shorter than the length field, or the length claims
// more bytes than the block has after it.
[[nodiscard]] bool DecodeLinkMessage(std::string_view block, std::string& outMessage);
// The length field alone (so a reader copies only what it needs); true when the block is too short for it.
[[nodiscard]] bool DecodeLinkLength(std::string_view header, std::size_t& outLength);

} // namespace velmora
