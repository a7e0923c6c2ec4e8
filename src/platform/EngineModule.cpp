// Finding, opening and checking the engine's modules.
#include "platform/EngineModule.h"

#include "platform/ExecutablePath.h"
#include "platform/PlatformFactory.h"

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
        std::string reason;
        m_library = ProcessLibraryLoader().Open(path.string(), reason);
        if (!m_library) {
            m_error = m_fileName + " cannot be loaded: " + reason;
            return;
        }
        using InterfaceFunction = int (*)();
        const auto version = reinterpret_cast<InterfaceFunction>(m_library->Symbol(kEngineModuleInterfaceSymbol));
        if (!version || version() != kEngineModuleInterface) {
            m_error = path.string() + " belongs to another build of the engine";
            m_library.reset();
            return;
        }
        m_entry = m_library->Symbol(m_entryName);
        if (!m_entry) {
            m_error = path.string() + " has no " + m_entryName;
            m_library.reset();
        }
        return;
    }
    m_error = m_fileName + " is not installed (looked in " + (searched.empty() ? "no folder" : searched) + ")";
}

} // namespace velmora
