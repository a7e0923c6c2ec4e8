// A fixed ring of stereo frames passed from one producer thread to one consumer thread without locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class CSampleRing {
public:
    explicit CSampleRing(std::size_t frames) : m_samples(frames * 2), m_capacity(frames) {}
    CSampleRing(const CSampleRing&) = delete;
    CSampleRing& operator=(const CSampleRing&) = delete;

    // Producer side: appends what fits and counts the rest as dropped; never blocks or allocates.
    std::size_t Push(const std::int16_t* frames, std::size_t count);
    // Consumer side: takes up to `count` frames.
    std::size_t Pop(std::int16_t* out, std::size_t count);
    std::uint64_t Dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    std::vector<std::int16_t> m_samples;
    std::size_t m_capacity;
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_read{0};
    std::atomic<std::uint64_t> m_dropped{0};
};

} // namespace velmora
