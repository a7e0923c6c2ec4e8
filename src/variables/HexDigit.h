// The value of one hexadecimal digit: the one decoder behind every hexadecimal text the engine reads.
#pragma once

namespace velmora {

// 0 … 15 for the digits 0-9, a-f and A-F; -1 for any other byte.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace velmora
