// Finding, opening and checking the engine's modules.
#include "platform/EngineModule.h"

#include "platform/ExecutablePath.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace velmora {

namespace fs = std::filesystem;

std::vector<std::string> EngineModuleFolders() {
    if (const char* chosen = std::getenv("VELMORA_MODULE_PATH"); chosen && *chosen)
        return {chosen};
    const std::string executable = ExecutablePath();
    if (executable.empty())
        return {};
    const fs::path folder = fs::path(executable).parent_path();
    std::vector<std::string> folders{folder.string()};
#ifdef VELMORA_MODULE_DIR
    // The executable is installed in PREFIX/bin and the modules in PREFIX/lib/velmora (or the system's lib folder).
    folders.push_back((folder.parent_path() / VELMORA_MODULE_DIR).lexically_normal().string());
#endif
    return folders;
}

CEngineModule::CEngineModule(std::string fileName, std::string entry)
    : m_fileName(std::move(fileName)), m_entryName(std::move(entry)) {}

void* CEngineModule::Entry(std::string& outError) {
    std::lock_guard lock(m_mutex);
    if (!m_tried) {
        m_tried = true;
        Load();
    }
    if (!m_entry)
        outError = m_error;
    return m_entry;
}

void CEngineModule::Load() {
    std::string searched;
    for (const std::string& folder : EngineModuleFolders()) {
        const fs::path path = fs::path(folder) / m_fileName;
        searched += (searched.empty() ? "" : ", ") + folder;
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            continue;
        // A module that is there but cannot be used is the answer: another copy elsewhere would hide the fault.
        // Never unloaded (RTLD_NODELETE), not even one that is refused below: unloading FFmpeg or libcurl would
        // strand what they keep for the process.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library) {
            const char* reason = dlerror();
            m_error = m_fileName + " cannot be loaded: " + (reason ? reason : "unknown reason");
            return;
        }
        using InterfaceFunction = int (*)();
        const auto version = reinterpret_cast<InterfaceFunction>(dlsym(library, kEngineModuleInterfaceSymbol));
        if (!version || version() != kEngineModuleInterface) {
            m_error = path.string() + " belongs to another build of the engine";
            return;
        }
        m_entry = dlsym(library, m_entryName.c_str());
        if (!m_entry)
            m_error = path.string() + " has no " + m_entryName;
        return;
    }
    m_error = m_fileName + " is not installed (looked in " + (searched.empty() ? "no folder" : searched) + ")";
}

} // namespace velmora
