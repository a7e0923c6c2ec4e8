// Native extension libraries of callnative: loaded once by module name and kept until the process ends.
#pragma once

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
    void* Load(const std::string& module);

    std::unordered_map<std::string, void*> m_libraries;
};

} // namespace velmora
