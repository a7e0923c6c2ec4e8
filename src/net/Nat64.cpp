// NAT64 rewriting of IPv4 literal hosts.
#include "net/Nat64.h"

#include <array>
#include <cstdio>

namespace velmora {

namespace {

// dotted -> byte "." byte "." byte "." byte, each byte 1-3 decimal digits up to 255
bool ParseDottedQuad(std::string_view text, std::array<unsigned, 4>& out) {
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        // At most three digits per byte, so "1234" stops after "123" and then fails on the missing
        // dot; leading zeros such as "010" are accepted as 10.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        out[static_cast<std::size_t>(i)] = value;
    }
    // Trailing text, such as a port or a name that merely begins with a dotted quad, means the
    // host is not a literal.
    return pos == text.size();
}

} // namespace

bool IsOfflineAddress(std::string_view localIPv4) {
    return localIPv4.empty() || localIPv4.starts_with("169.254.");
}

std::string Nat64Host(const std::string& host) {
    std::array<unsigned, 4> bytes{};
    if (!ParseDottedQuad(host, bytes))
        return host;
    char text[32];
    std::snprintf(text, sizeof text, "64:ff9b::%02x%02x:%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

} // namespace velmora
