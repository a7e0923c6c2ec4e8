// A shared byte block: a reference-counted buffer with an offset and a length; copies share the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class CMemory {
public:
    CMemory() = default;
    // A new zero-filled block of `size` bytes.
    explicit CMemory(std::size_t size);
    CMemory(std::shared_ptr<std::uint8_t[]> buffer, std::size_t offset, std::size_t length);

    static CMemory FromBytes(const void* data, std::size_t length);
    static CMemory FromString(std::string_view text) { return FromBytes(text.data(), text.size()); }

    std::uint8_t* Data() { return m_buffer ? m_buffer.get() + m_offset : nullptr; }
    const std::uint8_t* Data() const { return m_buffer ? m_buffer.get() + m_offset : nullptr; }
    std::size_t Size() const { return m_length; }
    bool Empty() const { return m_length == 0; }

    // A view of part of this block sharing the same bytes; clipped to the block.
    CMemory Slice(std::size_t offset, std::size_t length) const;
    // Shortens the visible length (never grows it).
    void Truncate(std::size_t length);

    std::string_view View() const { return {reinterpret_cast<const char*>(Data()), m_length}; }
    std::string ToString() const { return std::string(View()); }

private:
    std::shared_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_offset = 0;
    std::size_t m_length = 0;
};

} // namespace velmora
