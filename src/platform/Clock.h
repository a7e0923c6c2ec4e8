// Millisecond time and sleeping, the time base of frames, tweens and sound fades.
#pragma once

#include <cstdint>

namespace velmora {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start; never goes back and does not wrap.
    virtual std::uint64_t Milliseconds() = 0;
    // Sleeps at least about ms milliseconds without spinning.
    virtual void Sleep(std::uint32_t ms) = 0;
};

} // namespace velmora
