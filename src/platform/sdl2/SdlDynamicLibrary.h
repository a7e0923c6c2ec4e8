// A native library loaded through SDL's shared-object functions.
#pragma once

#include "platform/DynamicLibrary.h"

namespace velmora {

class CSdlDynamicLibrary : public IDynamicLibrary {
public:
    // Takes ownership of the handle, which the destructor unloads unless it is null; copying is
    // deleted so the handle is unloaded once.
    CSdlDynamicLibrary(void* handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}
    ~CSdlDynamicLibrary() override;
    CSdlDynamicLibrary(const CSdlDynamicLibrary&) = delete;
    CSdlDynamicLibrary& operator=(const CSdlDynamicLibrary&) = delete;

    void* Symbol(const std::string& name) override;
    // Symbol does not use the path; lookups go through the handle alone.
    const std::string& Path() const override { return m_path; }

private:
    void* m_handle;
    std::string m_path;
};

} // namespace velmora
