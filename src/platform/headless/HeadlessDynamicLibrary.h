// A native library opened with the system's loader (dlopen), used by the headless backend.
#pragma once

#include "platform/DynamicLibrary.h"

#include <string>

namespace velmora {

class CHeadlessDynamicLibrary : public IDynamicLibrary {
public:
    CHeadlessDynamicLibrary(void* handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}
    ~CHeadlessDynamicLibrary() override;
    CHeadlessDynamicLibrary(const CHeadlessDynamicLibrary&) = delete;
    CHeadlessDynamicLibrary& operator=(const CHeadlessDynamicLibrary&) = delete;

    void* Symbol(const std::string& name) override;
    const std::string& Path() const override { return m_path; }

private:
    void* m_handle;
    std::string m_path;
};

} // namespace velmora
