// Native extension libraries of callnative: loaded once by module name and kept until the process ends.
#pragma once

#include "platform/DynamicLibrary.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace velmora {

class CNativeLibraries {
public:
    // Calls `method` of `module` with one zero-terminated string; the result is copied only when the library also
    // exports "Delete" to free it. A missing library, export or result gives the empty string.
    std::string Call(const std::string& module, const std::string& method, const std::string& param);

    // The process-wide set (libraries stay loaded until exit).
    static CNativeLibraries& Instance();

private:
    IDynamicLibrary* Load(const std::string& module);

    // A failed load is kept as null, so a missing library is not searched for on every call.
    std::unordered_map<std::string, std::unique_ptr<IDynamicLibrary>> m_libraries;
};

} // namespace velmora
