// Millisecond clock and sleep of the SDL2 backend.
#pragma once

#include "platform/Clock.h"

namespace velmora {

// Linux sleeps already have a resolution well below a millisecond, so there is no timer resolution to raise.
class CSdlClock : public IClock {
public:
    std::uint64_t Milliseconds() override;
    void Sleep(std::uint32_t ms) override;
};

} // namespace velmora
