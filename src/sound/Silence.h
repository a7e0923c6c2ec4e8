// CSilence: one second of silence at 44100 Hz, 16-bit stereo that never ends; needs no file.
#pragma once

#include "sound/ISound.h"

#include <cstring>

namespace velmora {

class CSilence : public ISound {
public:
    [[nodiscard]] bool Open(const std::shared_ptr<CFile>&) override { return false; }
    void Preload() override {}
    std::int64_t Read(void* buffer, std::size_t bytes) override {
        std::memset(buffer, 0, bytes);
        return static_cast<std::int64_t>(bytes);
    }
    void Rewind() override {}
    int GetSamplesPerSec() const override { return 44100; }
    int GetBitsPerSample() const override { return 16; }
    int GetChannels() const override { return 2; }
    std::uint64_t GetLength() const override { return 176400; }
    std::uint64_t GetLoopPartLength() const override { return 0; }
};

} // namespace velmora
