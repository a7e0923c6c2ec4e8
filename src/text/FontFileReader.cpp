// Whole-file reading for the font sources.
#include "text/FontFileReader.h"

#include <fstream>

#include "file/VelmoraPackFile.h"

namespace velmora {

bool ReadFontFile(const std::string& name, CMemory& out) {
    return name.empty() || ReadWholeFile(name, out);
}

bool ReadSystemFile(const std::string& path, CMemory& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return true;
    in.seekg(0, std::ios::beg);
    CMemory block(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(block.Data()), size))
        return true;
    out = std::move(block);
    return false;
}

} // namespace velmora
