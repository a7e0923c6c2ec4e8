// The interface of everything the tween manager advances: single tweens and tween queues.
#pragma once

#include <cstdint>

namespace velmora {

class ITween {
public:
    virtual ~ITween() = default;
    // Advances to the clock value now (milliseconds); true when finished, after which the manager drops it.
    virtual bool Update(std::uint32_t now) = 0;
    // Finished where it is: no further value, no end handler.
    virtual void Stop() = 0;
    // Applies the end value, marks it finished and runs the end handler (once).
    virtual void Finish() = 0;
};

} // namespace velmora
