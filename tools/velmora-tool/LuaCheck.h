// The checker's Lua part: compiling embedded and included chunks without running them, and finding the files a
// chunk includes by a literal name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::tool {

struct CLuaSyntaxError {
    int line = 0;        // in the file the chunk lies in
    std::string message; // the compiler's text without its location
};

// Compiles a chunk whose first line is line `firstLine` of its file; empty when it compiles.
std::optional<CLuaSyntaxError> CheckLuaSyntax(const std::string& source, int firstLine);

struct CLuaInclude {
    std::string name;
    int line = 1; // in the chunk
};

// The names a chunk passes to include as a literal string, in order of appearance (comments are not skipped: a
// name in a comment is checked too, which at worst reports a file the author meant to drop).
std::vector<CLuaInclude> LuaIncludes(const std::string& source);

} // namespace velmora::tool
