// Loads native libraries with dlopen for the headless backend.
#pragma once

#include "platform/DynamicLibraryLoader.h"

namespace velmora {

class CHeadlessLibraryLoader : public IDynamicLibraryLoader {
public:
    std::unique_ptr<IDynamicLibrary> Open(const std::string& path, std::string& outError) override;
};

} // namespace velmora
