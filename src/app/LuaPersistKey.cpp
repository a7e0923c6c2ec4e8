// The per-installation key of persisted Lua functions.
#include "app/LuaPersistKey.h"

#include "file/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <sys/stat.h>

namespace velmora {

bool LoadLuaPersistKey(const std::string& folder, std::string& outKey, std::string& outError) {
    const std::filesystem::path path = std::filesystem::path(folder) / kLuaPersistKeyFile;
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() == kLuaPersistKeySize) {
            outKey = bytes;
            return false;
        }
    }
    std::random_device device;
    std::string key(kLuaPersistKeySize, '\0');
    for (char& byte : key)
        byte = static_cast<char>(device() & 0xFF);
    if (WriteFileAtomically(path.string(), key.data(), key.size(), outError))
        return true;
    // Whoever reads the key can make strings that run their code in the game.
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    outKey = key;
    return false;
}

} // namespace velmora
