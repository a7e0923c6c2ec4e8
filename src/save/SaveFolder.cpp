// The save folder and its fallback below the user's data directory.
#include "save/SaveFolder.h"

#include "save/SaveMessages.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// XDG_DATA_HOME counts only when it is an absolute path; otherwise $HOME/.local/share, or
// /tmp/.local/share when HOME is unset or empty.
std::string DataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

std::string FolderName(const std::string& gameFolder) {
    // "/games/demo/" names its folder by the last component that is not empty.
    const fs::path path = fs::path(gameFolder).lexically_normal();
    // lexically_normal keeps a trailing slash, so "/games/demo/" has an empty filename and its
    // parent's, "demo", is taken.
    std::string name = path.filename().empty() ? path.parent_path().filename().string() : path.filename().string();
    // Paths such as "/" or ".." yield no usable name, so "game" is used.
    if (name.empty() || name == "." || name == ".." || name == "/")
        name = "game";
    return name;
}

} // namespace

bool IsWritableFolder(const std::string& folder) {
    if (folder.empty())
        return false;
    std::error_code error;
    // The error_code overloads keep failures from throwing; an existing folder is no error, and
    // is_directory decides.
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error))
        return false;
    std::string probe = folder + "/.velmora-probe-XXXXXX";
    // mkstemp replaces the six X's with a unique suffix and creates the file, so success proves a
    // file can be made there; the probe is closed and removed at once.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string ChooseSaveFolder(const std::string& settled, const std::string& gameFolder, ISaveLog& log) {
    if (IsWritableFolder(settled)) {
        log.Log(3, SaveMessage("セーブフォルダ: %s", GameText(settled).c_str()));
        return settled;
    }
    // The fallback is returned even when it is not writable either; only the level 1 message
    // differs.
    const std::string fallback = DataHome() + "/velmora/" + FolderName(gameFolder);
    if (IsWritableFolder(fallback))
        log.Log(1, SaveMessage("セーブフォルダ %s に書き込めないため、%s を使います", GameText(settled).c_str(),
                               GameText(fallback).c_str()));
    else
        log.Log(1, SaveMessage("セーブフォルダ %s にも %s にも書き込めません", GameText(settled).c_str(),
                               GameText(fallback).c_str()));
    return fallback;
}

} // namespace velmora
