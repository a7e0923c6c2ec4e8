// The checker's rules for character codes: a CHARSET setting that is not one of the two spellings the engine
// knows, and scripts whose bytes are in the other code than the game's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tool {

struct CCharsetFinding {
    int line = 0;
    std::string message;
};

// storedCharset: the setting as the settings reader keeps it (upper-cased). Nothing when it is UTF-8 or Shift_JIS.
std::optional<CCharsetFinding> CheckCharsetSetting(const std::string& storedCharset);

// Lines where a tag is followed by a space and a word: the parser drops that space ("[/font] and" prints "and"
// right after the text before the tag), which is what an author who wrote it did not mean.
std::vector<CCharsetFinding> CheckDroppedSpaces(std::string_view bytes);

// Nothing when the script's bytes fit the game's character code.
std::optional<CCharsetFinding> CheckScriptEncoding(std::string_view bytes, int charCode);

} // namespace velmora::tool
