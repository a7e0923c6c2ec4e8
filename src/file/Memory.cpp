// Shared byte blocks.
#include "file/Memory.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// make_shared of an array value-initialises its bytes, which is what makes a new block
// zero-filled.
CMemory::CMemory(std::size_t size) : m_buffer(std::make_shared<std::uint8_t[]>(size)), m_offset(0), m_length(size) {}

// A null buffer forces the length to 0, so a null Data() always comes with a Size() of 0.
CMemory::CMemory(std::shared_ptr<std::uint8_t[]> buffer, std::size_t offset, std::size_t length)
    : m_buffer(std::move(buffer)), m_offset(offset), m_length(m_buffer ? length : 0) {}

CMemory CMemory::FromBytes(const void* data, std::size_t length) {
    CMemory block(length);
    if (length)
        std::memcpy(block.Data(), data, length);
    return block;
}

// Offsets are relative to this view. For example, on a block at offset 10 with length 20, Slice(5,
// 100) gives offset 15 and length 15.
CMemory CMemory::Slice(std::size_t offset, std::size_t length) const {
    offset = std::min(offset, m_length);
    length = std::min(length, m_length - offset);
    return CMemory(m_buffer, m_offset + offset, length);
}

void CMemory::Truncate(std::size_t length) {
    m_length = std::min(length, m_length);
}

} // namespace velmora
