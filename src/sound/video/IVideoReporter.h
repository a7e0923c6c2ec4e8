// Where video decoders report bad input; the engine routes the messages to its error log.
#pragma once

#include <string_view>

namespace velmora {

class IVideoReporter {
public:
    virtual ~IVideoReporter() = default;
    // Called on the engine thread only. Level 1 is an error or a warning, as in the engine's log.
    virtual void Report(int level, std::string_view message) = 0;
};

} // namespace velmora
