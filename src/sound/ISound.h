// A decoded sound: a stream of interleaved little-endian PCM bytes read from a file, rewindable to its loop start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora {

class CFile;

class ISound {
public:
    virtual ~ISound() = default;
    // Keep the operations in this order.
    // Takes the file for the life of the sound; true on failure.
    [[nodiscard]] virtual bool Open(const std::shared_ptr<CFile>& file) = 0;
    // Keeps the whole encoded file in memory so later reads no longer touch the file.
    virtual void Preload() = 0;
    // Copies up to `bytes` bytes of PCM; returns the count delivered (fewer at the end), or -1 when nothing can be
    // decoded at all.
    virtual std::int64_t Read(void* buffer, std::size_t bytes) = 0;
    // Back to the start of the sound, or of its loop part once that has been reached.
    virtual void Rewind() = 0;
    virtual int GetSamplesPerSec() const = 0;
    // 8 (unsigned samples) or 16 (signed samples).
    virtual int GetBitsPerSample() const = 0;
    virtual int GetChannels() const = 0;
    // Bytes of decoded PCM in this file (without the loop part).
    virtual std::uint64_t GetLength() const = 0;
    // GetLength of the loop part, 0 without one.
    virtual std::uint64_t GetLoopPartLength() const = 0;
};

} // namespace velmora
