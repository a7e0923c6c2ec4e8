// The lock-free frame ring.
#include "platform/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace velmora {

std::size_t CSampleRing::Push(const std::int16_t* frames, std::size_t count) {
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    // Acquire pairs with Pop's release store, so slots the consumer has finished copying out may
    // be overwritten.
    const std::uint64_t read = m_read.load(std::memory_order_acquire);
    // Both counters only grow, so written - read is the number of queued frames even after they
    // pass the capacity, and room is the number of free slots.
    const std::size_t room = m_capacity - static_cast<std::size_t>(written - read);
    const std::size_t taken = std::min(count, room);
    if (taken < count)
        m_dropped.fetch_add(count - taken, std::memory_order_relaxed);
    const std::size_t at = static_cast<std::size_t>(written % m_capacity);
    // The copy is split at the buffer's end: capacity 8, at 6 and taken 5 give 2 frames at the end
    // and 3 at the start. A frame is two samples, hence *2 for indices and *4 for bytes.
    const std::size_t first = std::min(taken, m_capacity - at);
    std::memcpy(&m_samples[at * 2], frames, first * 4);
    std::memcpy(&m_samples[0], frames + first * 2, (taken - first) * 4);
    // Release publishes the copied samples before the consumer can see the new count.
    m_written.store(written + taken, std::memory_order_release);
    return taken;
}

std::size_t CSampleRing::Pop(std::int16_t* out, std::size_t count) {
    const std::uint64_t read = m_read.load(std::memory_order_relaxed);
    // Acquire pairs with Push's release store, so every sample below written is visible.
    const std::uint64_t written = m_written.load(std::memory_order_acquire);
    const std::size_t taken = std::min(count, static_cast<std::size_t>(written - read));
    const std::size_t at = static_cast<std::size_t>(read % m_capacity);
    const std::size_t first = std::min(taken, m_capacity - at);
    std::memcpy(out, &m_samples[at * 2], first * 4);
    std::memcpy(out + first * 2, &m_samples[0], (taken - first) * 4);
    // Releasing the new read count hands the freed slots back to the producer.
    m_read.store(read + taken, std::memory_order_release);
    return taken;
}

} // namespace velmora
