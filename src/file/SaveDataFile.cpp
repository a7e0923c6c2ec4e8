// Writing below the save-data folder.
#include "file/SaveDataFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/TextConvert.h"

namespace velmora {

bool WriteSaveDataFile(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    std::string name = file;
    // Backslashes become slashes first, so a name written with either separator splits into the
    // same parts and the ".." check below sees every one of them.
    std::replace(name.begin(), name.end(), '\\', '/');
    // The file stays inside the save folder: no absolute paths, no way up.
    const std::filesystem::path relative(ToUtf8(name, GetProcessCharCode()));
    // An empty filename rejects names ending in a separator, such as "saves/", which name a folder
    // rather than a file.
    bool escapes = relative.empty() || relative.is_absolute() || relative.filename().empty();
    for (const auto& part : relative)
        escapes = escapes || part == "..";
    if (escapes)
        return true;
    std::string saveFolder = ".";
    try {
        // A SaveDataPath that is present but not a string throws CTypeMismatch, and the folder
        // then stays ".".
        const CDynamicVariables& settings = CDynamicVariables::Instance();
        if (settings.Has("SaveDataPath"))
            saveFolder = settings.GetString("SaveDataPath");
    } catch (const CTypeMismatch&) {
    }
    const std::filesystem::path path = std::filesystem::path(ToUtf8(saveFolder, GetProcessCharCode())) / relative;
    std::error_code error;
    // The error code swallows failures here; a folder that could not be made shows up as the open
    // below failing.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream is not good when either the open or the write failed, so both give true.
    return !out.good();
}

} // namespace velmora
