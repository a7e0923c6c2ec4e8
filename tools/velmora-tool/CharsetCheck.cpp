// The checker's rules for character codes.
#include "CharsetCheck.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"

namespace velmora::tool {

namespace {

bool HasNonAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// The first line (from 1) that the test picks, or 0.
template <typename TTest> int FirstLine(std::string_view bytes, TTest test) {
    // Lines are split at '\n' and counted from 1. Because the loop runs while start <= size, the
    // empty piece after a final newline is also tested.
    int line = 1;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        if (test(bytes.substr(start, end - start)))
            return line;
        start = end + 1;
        ++line;
    }
    return 0;
}

} // namespace

std::optional<CCharsetFinding> CheckCharsetSetting(const std::string& storedCharset) {
    // The stored value is already upper-cased, so only these two exact spellings pass.
    if (storedCharset == "UTF-8" || storedCharset == "SHIFT_JIS")
        return std::nullopt;
    return CCharsetFinding{0, "CHARSET=" + storedCharset +
                                  " is read as Shift_JIS (only UTF-8 selects UTF-8): write UTF-8 or Shift_JIS"};
}

std::vector<CCharsetFinding> CheckDroppedSpaces(std::string_view bytes) {
    std::vector<CCharsetFinding> findings;
    int line = 1;
    bool comment = false; // the line is a comment (";" first); what it says about tags is prose
    bool lineStart = true;
    // The loop stops two bytes before the end because it looks at bytes[i + 2].
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line;
            comment = false;
            lineStart = true;
            continue;
        }
        // The first byte on a line that is not a space or tab decides whether the whole line is a
        // comment.
        if (lineStart && bytes[i] != ' ' && bytes[i] != '\t') {
            comment = bytes[i] == ';';
            lineStart = false;
        }
        if (comment)
            continue;
        const auto next = static_cast<unsigned char>(bytes[i + 2]);
        const bool word = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9');
        // Matches ']', a space, then an ASCII letter or digit, as in "[/font] and". The last check
        // reports each line at most once.
        if (bytes[i] == ']' && bytes[i + 1] == ' ' && word && (findings.empty() || findings.back().line != line))
            findings.push_back({line, "the space after the tag is dropped: write \"]\\ \" to keep it"});
    }
    return findings;
}

std::optional<CCharsetFinding> CheckScriptEncoding(std::string_view bytes, int charCode) {
    // For a UTF-8 game, the finding points at the first line that is not valid UTF-8 on its own.
    if (charCode == kCharCodeUtf8) {
        if (IsValidUtf8(bytes))
            return std::nullopt;
        const int line = FirstLine(bytes, [](std::string_view text) { return !IsValidUtf8(text); });
        return CCharsetFinding{line, "the file is not UTF-8 (it looks like Shift_JIS): save it as UTF-8, or set "
                                     "CHARSET=Shift_JIS in system.ini"};
    }
    // Shift_JIS text is almost never valid UTF-8 as well; UTF-8 text with non-ASCII characters always is.
    if (!HasNonAscii(bytes) || !IsValidUtf8(bytes))
        return std::nullopt;
    // Points at the first line that holds any byte of 0x80 or above.
    const int line = FirstLine(bytes, HasNonAscii);
    return CCharsetFinding{line, "the file looks like UTF-8 but the game reads Shift_JIS: set CHARSET=UTF-8 in "
                                 "system.ini, or save it as Shift_JIS"};
}

} // namespace velmora::tool
