// The log the network services write to.
#pragma once

#include <string>

namespace velmora {

class INetLog {
public:
    virtual ~INetLog() = default;
    // A line at `level` (1 errors and warnings, 3 trace), in the game's character code.
    virtual void Log(int level, const std::string& text) = 0;
};

} // namespace velmora
