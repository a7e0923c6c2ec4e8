// An append-only byte stream built from a list of chunks, and the bounds-checked reader over a finished buffer.
#pragma once

#include "file/Memory.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

namespace velmora {

class CBinaryStream {
public:
    static constexpr std::size_t kDefaultBlockSize = 1024;

    explicit CBinaryStream(std::size_t initialCapacity = kDefaultBlockSize);

    // Writing: bytes are appended; the count of bytes written is the write position.
    void Write(const void* data, std::size_t length);
    std::size_t Written() const { return m_written; }
    // Joins the chunks into one contiguous block.
    CMemory Finish() const;

    // Reading: a finished buffer is attached; reads never leave [0, End()).
    void Attach(const CMemory& buffer);
    // Reads exactly `length` bytes; true on failure, and then nothing is copied and the position stays.
    [[nodiscard]] bool Read(void* out, std::size_t length);
    // Positions outside the buffer are allowed; the next read fails.
    void Seek(std::int64_t position) { m_position = position; }
    std::int64_t Tell() const { return m_position; }
    // Reads stop at this limit (the table section of a keyed stream is not data).
    void SetEnd(std::size_t end);
    std::size_t End() const { return m_end; }
    std::size_t Remaining() const;
    const CMemory& Buffer() const { return m_buffer; }

private:
    struct CChunk {
        std::vector<std::uint8_t> bytes;
        std::size_t used = 0;
    };
    std::list<CChunk> m_chunks;
    std::size_t m_written = 0;

    CMemory m_buffer;
    std::int64_t m_position = 0;
    std::size_t m_end = 0;
};

} // namespace velmora
