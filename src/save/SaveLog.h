// Where the save data reports what it did and what went wrong (the engine routes it to its debug log).
#pragma once

#include <string_view>

namespace velmora {

class ISaveLog {
public:
    virtual ~ISaveLog() = default;
    // `text` is in the game's character code; level 1 errors and warnings, 3 trace.
    virtual void Log(int level, std::string_view text) = 0;
};

} // namespace velmora
