// The process's steady clock: real milliseconds, and sleeping that really waits. The headless backend runs on it
// when frames are paced as in a window.
#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace velmora {

class CSteadyClock : public IClock {
public:
    std::uint64_t Milliseconds() override {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
    }
    void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace velmora
