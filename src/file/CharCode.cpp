// The process character code and the multibyte scanner.
#include "file/CharCode.h"

#include <algorithm>
#include <atomic>

namespace velmora {

namespace {
// Start-up reads the executable's path and system.ini as UTF-8 before the settings choose the code.
std::atomic<int> g_processCharCode{kCharCodeUtf8};
} // namespace

int GetProcessCharCode() {
    return g_processCharCode.load(std::memory_order_relaxed);
}

void SetProcessCharCode(int code) {
    g_processCharCode.store(code, std::memory_order_relaxed);
}

int TrailByteCount(unsigned char lead, int charCode) {
    switch (charCode) {
    case kCharCodeShiftJis:
        return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 1 : 0;
    case kCharCodeEucJp:
        return ((lead >= 0xA1 && lead <= 0xF4) || lead == 0x8E) ? 1 : 0;
    case kCharCodeUtf8: {
        if (!(lead & 0x80))
            return 0;
        int ones = 0;
        for (unsigned char bit = 0x80; bit && (lead & bit); bit >>= 1)
            ++ones;
        // Leads past 0xF7 are invalid; a character is never longer than four bytes.
        return std::min(ones - 1, 3);
    }
    default:
        return 0;
    }
}

std::size_t CharLength(std::string_view text, std::size_t pos, int charCode) {
    if (pos >= text.size())
        return 0;
    const std::size_t length =
        1 + static_cast<std::size_t>(TrailByteCount(static_cast<unsigned char>(text[pos]), charCode));
    return std::min(length, text.size() - pos);
}

std::size_t FindLastSingleByte(std::string_view text, char c, int charCode) {
    std::size_t found = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos, charCode)) {
        if (text[pos] == c)
            found = pos;
    }
    return found;
}

} // namespace velmora
