// IWarningSink: where the parser reports each warning as it is found (the engine routes them to its log).
#pragma once

#include <string_view>

namespace velmora {

class IWarningSink {
public:
    virtual ~IWarningSink() = default;
    // `warning` is "(" + line + "): " + message, in the script's character code.
    virtual void Warning(std::string_view warning) = 0;
};

} // namespace velmora
