// Plain operating-system files.
#include "file/File.h"

#include <cstdio>

namespace velmora {

// The character code is copied from the process code at construction, so a later
// SetProcessCharCode leaves existing file objects unchanged.
CFile::CFile() : m_charCode(GetProcessCharCode()) {}

void CFile::CopyStateFrom(const CFile& other) {
    m_charCode = other.m_charCode;
    m_stream = other.m_stream;
    m_name = other.m_name;
}

// Without copyState the copy is closed and unnamed, and its character code comes from the process
// code rather than from this object.
std::shared_ptr<CFile> CFile::Clone(bool copyState) const {
    auto copy = std::make_shared<CFile>();
    if (copyState)
        copy->CopyStateFrom(*this);
    return copy;
}

// The result is inverted: false means the file is open. On failure the earlier stream has already
// been released and the name stays empty.
bool CFile::Open(const std::string& name) {
    m_stream.reset();
    m_name.clear();
    m_stream = OpenForReading(name, m_charCode);
    if (!m_stream)
        return true;
    m_name = name;
    return false;
}

std::size_t CFile::Read(void* buffer, std::size_t length) {
    if (!m_stream || !length)
        return 0;
    return std::fread(buffer, 1, length, m_stream.get());
}

int CFile::Seek(std::int64_t offset, int origin) {
    if (!m_stream)
        return -1;
    const int whence = origin == kSeekSet       ? SEEK_SET
                       : origin == kSeekCurrent ? SEEK_CUR
                       : origin == kSeekEnd     ? SEEK_END
                                                : -1;
    if (whence < 0)
        return -1;
    return ::fseeko(m_stream.get(), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

std::int64_t CFile::Tell() {
    if (!m_stream)
        return -1;
    return static_cast<std::int64_t>(::ftello(m_stream.get()));
}

// Measures the size by seeking to the end and reading the position, then seeks back to where the
// position was, so a following Read continues from the same place.
std::int64_t CFile::Size() {
    if (!m_stream)
        return -1;
    std::FILE* f = m_stream.get();
    const off_t here = ::ftello(f);
    if (here < 0 || ::fseeko(f, 0, SEEK_END) != 0)
        return -1;
    const off_t size = ::ftello(f);
    ::fseeko(f, here, SEEK_SET);
    return static_cast<std::int64_t>(size);
}

int CFile::Close() {
    m_name.clear();
    if (!m_stream)
        return -1;
    // A clone made with copyState may still hold the stream; it is closed when the last holder lets go.
    m_stream.reset();
    return 0;
}

} // namespace velmora
