// One glyph entry of a pre-rendered font file (.rft), read like a file limited to the entry's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "file/File.h"
#include "file/Memory.h"

namespace velmora {

class CRenderedFontFile : public CFile {
public:
    enum EMagic : int { kMagicNone = -1, kMagicRft0 = 0, kMagicRft1 = 1, kMagicRft2 = 2, kMagicRft3 = 3 };

    std::shared_ptr<CFile> Clone(bool copyState) const override;
    // A whole .rft file is no glyph: entries are opened with OpenEntry.
    [[nodiscard]] bool Open(const std::string& name) override;
    std::size_t Read(void* buffer, std::size_t length) override;
    // Positions stay inside the entry: 0 on success, -1 for a position outside it or when closed.
    int Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override { return m_bytes.Empty() ? -1 : m_position; }
    std::int64_t Size() override { return m_bytes.Empty() ? -1 : m_size; }
    int Close() override;

    // Opens the entry of `code` in the file `name` (retrying with ".rft" appended); true when the file cannot be
    // opened, its magic is unknown, the code lies outside its ranges, or the entry has no data or points outside
    // the file.
    [[nodiscard]] bool OpenEntry(const std::string& name, std::uint32_t code, int charCode);
    // The entry's bytes (shared with the file's block).
    const CMemory& Entry() const { return m_bytes; }

    int Magic() const { return m_magic; }
    // The name the file was found under (the given one or with ".rft" appended).
    const std::string& FileName() const { return m_fileName; }

    // The entry number of a code in a file of that magic (UTF-8 ranges for an "rft3" file whose header says
    // "UTF-8"); -1 outside the ranges. Also the total entry count through outCount.
    static std::int64_t EntryNumber(int magic, bool utf8, std::uint32_t code, std::int64_t& outCount);
    // Forgets the remembered files (their bytes and their "rft3" character sets).
    static void ForgetFiles();

private:
    CMemory m_bytes; // the entry's data only
    std::string m_fileName;
    int m_magic = kMagicNone;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
};

} // namespace velmora
