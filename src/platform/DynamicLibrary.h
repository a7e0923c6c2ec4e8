// A loaded native library; it is unloaded when the object is destroyed.
#pragma once

#include <string>

namespace velmora {

class IDynamicLibrary {
public:
    virtual ~IDynamicLibrary() = default;
    // Address of an exported symbol, or null when there is none.
    virtual void* Symbol(const std::string& name) = 0;
    virtual const std::string& Path() const = 0;
};

} // namespace velmora
