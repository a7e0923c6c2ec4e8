// The checker's Lua part.
#include "LuaCheck.h"

#include "lua/Lua.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace velmora::tool {

std::optional<CLuaSyntaxError> CheckLuaSyntax(const std::string& source, int firstLine) {
    // A chunk name starting with "=" is used as written, so the message reads "chunk:LINE: text".
    constexpr char kChunk[] = "=chunk";
    std::string error;
    // CheckSyntax returns true with a message when the chunk fails to compile; false means it
    // compiled, so no error is returned.
    if (!CLua::CheckSyntax(source, kChunk, error))
        return std::nullopt;
    CLuaSyntaxError found;
    // These defaults stand when the message lacks the expected "chunk:LINE:" form: the whole text
    // is kept and reported at the chunk's first line.
    found.line = firstLine;
    found.message = error;
    const std::string prefix = std::string(kChunk + 1) + ":";
    if (error.starts_with(prefix)) {
        char* end = nullptr;
        const long line = std::strtol(error.c_str() + prefix.size(), &end, 10);
        if (end && *end == ':' && line > 0) {
            found.line = firstLine + static_cast<int>(line) - 1;
            found.message = std::string(end + 1);
            if (found.message.starts_with(' '))
                found.message.erase(0, 1);
        }
    }
    return found;
}

std::vector<CLuaInclude> LuaIncludes(const std::string& source) {
    // include("x"), include 'x', e:include "x"; a name built at run time cannot be known here.
    constexpr std::string_view kWord = "include";
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const auto skipSpace = [&source](std::size_t at) {
        while (at < source.size() && (source[at] == ' ' || source[at] == '\t'))
            ++at;
        return at;
    };
    std::vector<CLuaInclude> names;
    // Each search restarts one byte past the previous hit, so every occurrence of the word is
    // examined in order.
    for (std::size_t at = source.find(kWord); at != std::string::npos; at = source.find(kWord, at + 1)) {
        const std::size_t after = at + kWord.size();
        // Whole words only: "includes" or "my_include" are skipped because a name character
        // touches the word.
        if ((at > 0 && isName(source[at - 1])) || (after < source.size() && isName(source[after])))
            continue;
        std::size_t quote = skipSpace(after);
        // An opening parenthesis is optional, and spaces or tabs may surround it.
        if (quote < source.size() && source[quote] == '(')
            quote = skipSpace(quote + 1);
        if (quote >= source.size() || (source[quote] != '"' && source[quote] != '\''))
            continue;
        // The scan stops at the matching quote, a backslash or a newline. A name with an escape,
        // or one left unclosed on its line, therefore adds nothing.
        const std::size_t close = source.find_first_of(std::string(1, source[quote]) + "\\\n", quote + 1);
        if (close != std::string::npos && source[close] == source[quote])
            names.push_back({source.substr(quote + 1, close - quote - 1),
                             1 + static_cast<int>(std::count(source.begin(), source.begin() + at, '\n'))});
    }
    return names;
}

} // namespace velmora::tool
