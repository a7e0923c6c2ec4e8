// Rendering on the engine's thread.
#include "platform/AudioPump.h"

#include "platform/AudioFormat.h"

#include <algorithm>

namespace velmora {

namespace {
// Rendered in pieces so a long stall of the engine needs no large buffer.
constexpr std::size_t kChunkFrames = 4096;
} // namespace

void CAudioPump::Produce(std::size_t frames) {
    m_buffer.resize(kChunkFrames * 2);
    while (frames > 0) {
        const std::size_t chunk = std::min(frames, kChunkFrames);
        if (m_source)
            m_source->Render(m_buffer.data(), chunk);
        else
            std::fill_n(m_buffer.begin(), chunk * 2, std::int16_t(0));
        m_recorder.Write(m_buffer.data(), chunk);
        m_produced += chunk;
        frames -= chunk;
    }
}

void CAudioPump::ProduceUntil(std::uint64_t now) {
    if (!m_started) {
        m_started = true;
        m_start = now;
    }
    // The first frame's sound is due at once; later ones follow the clock.
    const std::uint64_t elapsed = now >= m_start ? now - m_start : 0;
    const std::uint64_t due = elapsed * static_cast<std::uint64_t>(kMixFormat.rate) / 1000 + MixFramesOfEngineFrame(0);
    if (due > m_produced)
        Produce(static_cast<std::size_t>(due - m_produced));
}

} // namespace velmora
