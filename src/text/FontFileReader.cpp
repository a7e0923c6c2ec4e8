// Whole-file reading for the font sources.
#include "text/FontFileReader.h"

#include "file/VelmoraPackFile.h"

namespace velmora {

bool ReadFontFile(const std::string& name, CMemory& out) {
    return name.empty() || ReadWholeFile(name, out);
}

} // namespace velmora
