// Loads native libraries through SDL.
#pragma once

#include "platform/DynamicLibraryLoader.h"

namespace velmora {

class CSdlLibraryLoader : public IDynamicLibraryLoader {
public:
    std::unique_ptr<IDynamicLibrary> Open(const std::string& path, std::string& outError) override;
};

} // namespace velmora
