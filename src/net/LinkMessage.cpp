// Framing of the debugger link's messages.
#include "net/LinkMessage.h"

#include <cstdint>

namespace velmora {

std::string EncodeLinkMessage(std::string_view message) {
    const auto length = static_cast<std::uint32_t>(message.size());
    // The length goes lowest byte first: a 300-byte message starts with the bytes 2C 01 00 00.
    std::string block(kLinkLengthBytes, '\0');
    for (std::size_t i = 0; i < kLinkLengthBytes; ++i)
        block[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    block += message;
    return block;
}

bool DecodeLinkLength(std::string_view header, std::size_t& outLength) {
    // Zeroed first so a caller that ignores the failure still sees an empty length.
    outLength = 0;
    if (header.size() < kLinkLengthBytes)
        return true;
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kLinkLengthBytes; ++i)
        length |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[i])) << (8 * i);
    outLength = length;
    return false;
}

bool DecodeLinkMessage(std::string_view block, std::string& outMessage) {
    outMessage.clear();
    std::size_t length = 0;
    // The length check runs only after the header decoded, so the block holds at least four bytes
    // and the subtraction cannot wrap.
    if (DecodeLinkLength(block, length) || length > block.size() - kLinkLengthBytes)
        return true;
    outMessage.assign(block.substr(kLinkLengthBytes, length));
    return false;
}

} // namespace velmora
