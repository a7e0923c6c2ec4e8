// A file read from memory.
#include "sound/video/MemoryFile.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// The single block goes into a new set under `name` and is opened, so reading starts at position
// 0.
CMemoryFile::CMemoryFile(const std::string& name, CMemory bytes)
    : m_files(std::make_shared<const CFiles>(CFiles{{name, bytes}})) {
    static_cast<void>(Open(name));
}

// Every clone shares the same set of blocks. With copyState it also takes the open block, position
// and open flag; without it the clone starts closed.
std::shared_ptr<CFile> CMemoryFile::Clone(bool copyState) const {
    auto copy = std::make_shared<CMemoryFile>(m_files);
    if (copyState) {
        copy->CopyStateFrom(*this);
        copy->m_bytes = m_bytes;
        copy->m_position = m_position;
        copy->m_open = m_open;
    }
    return copy;
}

bool CMemoryFile::Open(const std::string& name) {
    Close();
    // The default iterator is never compared, since the check below tests m_files first.
    const auto found = m_files ? m_files->find(name) : CFiles::const_iterator{};
    if (!m_files || found == m_files->end())
        return true;
    m_bytes = found->second;
    m_name = name;
    m_open = true;
    return false;
}

std::size_t CMemoryFile::Read(void* buffer, std::size_t length) {
    // A position at or past the end reads nothing, because Seek allows such positions.
    if (!m_open || length == 0 || m_position >= std::int64_t(m_bytes.Size()))
        return 0;
    const std::size_t count = std::min(length, m_bytes.Size() - std::size_t(m_position));
    std::memcpy(buffer, m_bytes.Data() + m_position, count);
    m_position += std::int64_t(count);
    return count;
}

int CMemoryFile::Seek(std::int64_t offset, int origin) {
    if (!m_open)
        return -1;
    std::int64_t base = 0;
    if (origin == kSeekCurrent)
        base = m_position;
    else if (origin == kSeekEnd)
        base = std::int64_t(m_bytes.Size());
    else if (origin != kSeekSet)
        return -1;
    // Rejects a result below 0 and a sum that would overflow int64. For example, Seek(-5,
    // kSeekSet) fails, while Seek(100, kSeekSet) on a 10-byte file succeeds.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        return -1;
    m_position = base + offset;
    return 0;
}

// The state is cleared even when no file is open, but only closing an open file returns 0.
int CMemoryFile::Close() {
    m_name.clear();
    m_bytes = CMemory();
    m_position = 0;
    if (!m_open)
        return -1;
    m_open = false;
    return 0;
}

} // namespace velmora
