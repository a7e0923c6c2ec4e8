// Chunked byte stream and bounded reader.
#include "file/BinaryStream.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// Starts with one chunk of at least one byte, so Write always has a last chunk to fill; a capacity
// of 0 becomes 1.
CBinaryStream::CBinaryStream(std::size_t initialCapacity) {
    m_chunks.emplace_back();
    m_chunks.back().bytes.resize(std::max<std::size_t>(initialCapacity, 1));
}

// Fills the room left in the last chunk, then puts the rest in one new chunk of max(2 × written,
// rest) bytes: with a 1024-byte chunk holding 1000, writing 100 puts 24 in it and 76 in a new
// 2048-byte chunk.
void CBinaryStream::Write(const void* data, std::size_t length) {
    if (!length)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    CChunk* chunk = &m_chunks.back();
    const std::size_t room = chunk->bytes.size() - chunk->used;
    const std::size_t first = std::min(room, length);
    std::memcpy(chunk->bytes.data() + chunk->used, bytes, first);
    chunk->used += first;
    m_written += first;
    if (first == length)
        return;
    // Growing by the total written so far keeps the number of chunks logarithmic in the stream size.
    const std::size_t rest = length - first;
    m_chunks.emplace_back();
    chunk = &m_chunks.back();
    chunk->bytes.resize(std::max(2 * m_written, rest));
    std::memcpy(chunk->bytes.data(), bytes + first, rest);
    chunk->used = rest;
    m_written += rest;
}

// Copies the used bytes of each chunk in order; the stream itself is left unchanged, so it can be
// finished again.
CMemory CBinaryStream::Finish() const {
    CMemory out(m_written);
    std::size_t at = 0;
    for (const CChunk& chunk : m_chunks) {
        if (chunk.used)
            std::memcpy(out.Data() + at, chunk.bytes.data(), chunk.used);
        at += chunk.used;
    }
    return out;
}

void CBinaryStream::Attach(const CMemory& buffer) {
    m_buffer = buffer;
    m_position = 0;
    m_end = buffer.Size();
}

void CBinaryStream::SetEnd(std::size_t end) {
    m_end = std::min(end, m_buffer.Size());
}

std::size_t CBinaryStream::Remaining() const {
    // A negative position, or one at or past the end, leaves nothing to read.
    if (m_position < 0 || static_cast<std::uint64_t>(m_position) >= m_end)
        return 0;
    return m_end - static_cast<std::size_t>(m_position);
}

// A zero-length read succeeds at any position, even outside the buffer.
bool CBinaryStream::Read(void* out, std::size_t length) {
    if (length > Remaining())
        return length != 0;
    if (length) {
        std::memcpy(out, m_buffer.Data() + m_position, length);
        m_position += static_cast<std::int64_t>(length);
    }
    return false;
}

} // namespace velmora
