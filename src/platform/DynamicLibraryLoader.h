// Loads native libraries by path.
#pragma once

#include "platform/DynamicLibrary.h"

#include <memory>
#include <string>

namespace velmora {

class IDynamicLibraryLoader {
public:
    virtual ~IDynamicLibraryLoader() = default;
    // The library, or null with the reason in outError.
    virtual std::unique_ptr<IDynamicLibrary> Open(const std::string& path, std::string& outError) = 0;
};

} // namespace velmora
