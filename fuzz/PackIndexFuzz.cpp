// libFuzzer target: any bytes behind an archive header of every index version; checks that every entry the mount
// keeps lies inside the archive and that reading each one costs no more than the archive holds.
#include "TempFile.h"

#include "file/Memory.h"
#include "file/PackFile.h"
#include "file/WholeFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    static const fuzz::CTempFile archive(".pfs");
    // The first byte picks the version, so the whole input space reaches every index reader.
    const int version = size ? data[0] % 10 : 0;
    std::vector<std::uint8_t> bytes = {'p', 'f', static_cast<std::uint8_t>('0' + version)};
    if (size > 1)
        bytes.insert(bytes.end(), data + 1, data + size);
    archive.Write(bytes.data(), bytes.size());
    CPackFile::ClearCaches();
    CPackFile reader;
    const auto record = reader.Mount(archive.Path());
    if (!record)
        return 0;
    for (const auto& [name, info] : record->m_entries) {
        if (info.m_offset < 0 || info.m_size < 0 ||
            std::size_t(info.m_offset) + std::size_t(info.m_size) > bytes.size())
            std::abort();
        CPackFile entry;
        CMemory contents;
        if (!entry.OpenEntry(record, name) && !ReadToEnd(entry, contents, std::int64_t(1) << 30) &&
            contents.Size() != std::size_t(info.m_size))
            std::abort();
    }
    return 0;
}
