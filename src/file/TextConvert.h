// Text conversions between the engine's byte encodings and detection of a text's encoding (iconv, uchardet).
#pragma once

#include <string>
#include <string_view>

namespace velmora {

enum class ETextEncoding { Unknown, ShiftJis, EucJp, Iso2022Jp, Utf8, Utf16LE, Utf16BE };

// The iconv name of an encoding ("CP932" for Shift_JIS, so the vendor extensions convert).
const char* EncodingName(ETextEncoding encoding);

// Converts `in`; true on failure (an unconvertible sequence or an unavailable code), `out` then holds nothing.
[[nodiscard]] bool ConvertText(std::string_view in, ETextEncoding from, ETextEncoding to, std::string& out);

// Convenience forms for the common pairs; they return the empty string when the text cannot be converted.
std::string Utf8ToSjis(std::string_view utf8);
std::string SjisToUtf8(std::string_view sjis);
// Converts the engine's byte string in `charCode` to UTF-8 for the system boundary (and back).
std::string ToUtf8(std::string_view text, int charCode);
std::string FromUtf8(std::string_view utf8, int charCode);

// Guesses the encoding among the Japanese codes, UTF-8 and UTF-16; pure ASCII counts as UTF-8.
ETextEncoding DetectEncoding(std::string_view text);

// Chooses among Shift_JIS, EUC-JP, ISO-2022-JP and UTF-8 from the first `limit` bytes: the codes the bytes cannot
// be are ruled out first, and the detector decides only among those left. Bytes valid in none count as UTF-8.
ETextEncoding DetectJapaneseEncoding(std::string_view text, std::size_t limit);

// True when the bytes form well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

} // namespace velmora
