// The process character code and the multibyte scanner every text and file-name routine shares.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

// Values of the process character code.
enum ECharCode : int { kCharCodeShiftJis = 0, kCharCodeEucJp = 1, kCharCodeUtf8 = 2 };

// The process-wide code; objects that scan text copy it when they are constructed.
int GetProcessCharCode();
void SetProcessCharCode(int code);

// Number of bytes that follow `lead` in the same character (0 for a single-byte character).
// Trail bytes are skipped whole, so they are never taken for syntax characters.
int TrailByteCount(unsigned char lead, int charCode);

// Length of the character starting at text[pos], clipped to the end of the text (at least 1 while pos < size).
std::size_t CharLength(std::string_view text, std::size_t pos, int charCode);

// Position of the last occurrence of `c` outside multibyte characters, or npos.
std::size_t FindLastSingleByte(std::string_view text, char c, int charCode);

} // namespace velmora
