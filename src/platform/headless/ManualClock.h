// A clock that moves only when told: sleeping advances it by exactly the time asked for.
#pragma once

#include "platform/Clock.h"

#include <cstdint>

namespace velmora {

class CManualClock : public IClock {
public:
    explicit CManualClock(std::uint64_t start = 0) : m_now(start) {}

    std::uint64_t Milliseconds() override {
        ++m_reads;
        return m_now;
    }
    void Sleep(std::uint32_t ms) override {
        m_now += ms + m_oversleep;
        m_slept += ms + m_oversleep;
        ++m_sleepCalls;
    }

    void Advance(std::uint64_t ms) { m_now += ms; }
    void Set(std::uint64_t now) { m_now = now; }
    // Sleeping longer than asked, as an overloaded machine would.
    void SetOversleep(std::uint32_t ms) { m_oversleep = ms; }

    std::uint64_t TotalSlept() const { return m_slept; }
    int SleepCalls() const { return m_sleepCalls; }
    int Reads() const { return m_reads; }

private:
    std::uint64_t m_now;
    std::uint64_t m_slept = 0;
    int m_sleepCalls = 0;
    int m_reads = 0;
    std::uint32_t m_oversleep = 0;
};

} // namespace velmora
