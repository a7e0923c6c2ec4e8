// A CFile over bytes in memory, for the fuzz targets that read sound files.
#pragma once

#include "file/File.h"

#include <cstdio>

namespace velmora::fuzz {

class CMemoryFile : public CFile {
public:
    // True on failure. The bytes must outlive the file; the file has no name, so no companion file is looked for.
    [[nodiscard]] bool OpenBytes(const void* data, std::size_t size) {
        if (size == 0)
            return true;
        std::FILE* stream = fmemopen(const_cast<void*>(data), size, "rb");
        if (!stream)
            return true;
        m_stream = FilePtr(stream, [](std::FILE* f) { std::fclose(f); });
        m_name.clear();
        return false;
    }
};

} // namespace velmora::fuzz
