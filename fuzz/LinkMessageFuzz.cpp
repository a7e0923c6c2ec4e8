// libFuzzer target: any bytes as the debugger link's shared block.
#include "net/LinkMessage.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    std::string message;
    // DecodeLinkMessage returns false on success; the decoded message must then re-encode to
    // exactly the block's first kLinkLengthBytes plus message bytes, or the process traps.
    if (!DecodeLinkMessage(block, message) &&
        EncodeLinkMessage(message) != block.substr(0, kLinkLengthBytes + message.size()))
        __builtin_trap();
    // The length prefix is read by itself as well, whether or not the whole message decoded.
    std::size_t length = 0;
    (void)DecodeLinkLength(block, length);
    return 0;
}
