// A movie's sound as the sound players read sounds: the PCM source in the mix format, played once from its start.
#pragma once

#include <memory>

#include "sound/ISound.h"
#include "sound/video/IPcmSource.h"

namespace velmora {

class CPcmSound : public ISound {
public:
    explicit CPcmSound(std::shared_ptr<IPcmSource> source) : m_source(std::move(source)) {}

    // The source is open already; there is no file.
    [[nodiscard]] bool Open(const std::shared_ptr<CFile>&) override { return false; }
    void Preload() override {}
    std::int64_t Read(void* buffer, std::size_t bytes) override;
    // A movie's sound is never looped, so there is nothing to go back to.
    void Rewind() override {}
    int GetSamplesPerSec() const override { return IPcmSource::kSampleRate; }
    int GetBitsPerSample() const override { return 16; }
    int GetChannels() const override { return IPcmSource::kChannels; }
    // Unknown ahead of decoding; the players do not need it for a sound read once.
    std::uint64_t GetLength() const override { return 0; }
    std::uint64_t GetLoopPartLength() const override { return 0; }

private:
    std::shared_ptr<IPcmSource> m_source;
};

} // namespace velmora
