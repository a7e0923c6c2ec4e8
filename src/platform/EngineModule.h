// The engine's optional parts (movies through FFmpeg, HTTP through libcurl) live in modules opened the first time
// they are needed, so a game that never plays a movie or makes a request does not load, relocate and keep those
// libraries and the hundred others they pull in.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

// Raised whenever an interface between the engine and its modules changes, so a module of another build is
// refused instead of being called wrongly.
inline constexpr int kEngineModuleInterface = 1;

// Every module exports this (extern "C", returning kEngineModuleInterface as it was built).
inline constexpr const char* kEngineModuleInterfaceSymbol = "velmora_module_interface";

// The folders searched for modules, in order: the one (absolute) folder named by VELMORA_MODULE_PATH when that is set
// and not empty; else the executable's folder, then the folder the install puts modules in (found from the
// executable's, so an installed tree may be moved).
std::vector<std::string> EngineModuleFolders();

// A module opened on first use and kept loaded for the rest of the process, even after this object is gone: objects
// it made may live until exit, and its libraries keep data of their own for as long as they are loaded.
class CEngineModule {
public:
    // `fileName` is the module's file ("velmora-ffmpeg.so"), `entry` the name of the factory it exports.
    CEngineModule(std::string fileName, std::string entry);
    CEngineModule(const CEngineModule&) = delete;
    CEngineModule& operator=(const CEngineModule&) = delete;

    // The factory's address, or null with the reason in outError; only the first call searches, later calls give
    // the same answer. Safe from any thread.
    void* Entry(std::string& outError);

private:
    void Load();

    const std::string m_fileName;
    const std::string m_entryName;
    std::mutex m_mutex;
    bool m_tried = false;
    void* m_entry = nullptr;
    std::string m_error;
};

// A new object from a module whose factory is `extern "C" T* entry()`, or null with the reason in outError.
template <class T> std::unique_ptr<T> MakeFromModule(CEngineModule& module, std::string& outError) {
    using Factory = T* (*)();
    const auto factory = reinterpret_cast<Factory>(module.Entry(outError));
    if (!factory)
        return nullptr;
    std::unique_ptr<T> object(factory());
    if (!object)
        outError = "the module could not make its object";
    return object;
}

} // namespace velmora
