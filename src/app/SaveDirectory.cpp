// The save directory and the user folders that stand in for Windows special folders.
#include "app/SaveDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// The Windows CSIDL numbers that SpecialFolder recognises.
enum : int {
    kCsidlDesktop = 0x00,
    kCsidlPersonal = 0x05,
    kCsidlDesktopDirectory = 0x10,
    kCsidlCommonDesktopDirectory = 0x19,
    kCsidlAppData = 0x1A,
    kCsidlLocalAppData = 0x1C,
    kCsidlCommonAppData = 0x23,
    kCsidlCommonDocuments = 0x2E,
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// If HOME is unset or empty, "/tmp" is used.
std::string Home() {
    const std::string home = Env("HOME");
    return home.empty() ? std::string("/tmp") : home;
}

// If XDG_DATA_HOME is unset or empty, the default is HOME + "/.local/share".
std::string XdgDataHome() {
    const std::string data = Env("XDG_DATA_HOME");
    return data.empty() ? Home() + "/.local/share" : data;
}

// Reads XDG_<NAME>_DIR from user-dirs.dirs, where values look like "$HOME/Documents".
std::string XdgUserDir(const std::string& name, const std::string& fallback) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty())
        config = Home() + "/.config";
    // If the file cannot be opened, no lines are read and the fallback under the home folder is
    // returned.
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string prefix = "XDG_" + name + "_DIR=";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        // Surrounding double quotes are removed first, so a value like "$HOME/Documents" in quotes
        // is matched.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: with HOME=/h, "$HOME/Documents" becomes
        // "/h/Documents". A value that is still not absolute is skipped, and a later matching line
        // may still be used.
        if (value.compare(0, 5, "$HOME") == 0)
            value = Home() + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return Home() + "/" + fallback;
}

std::string BackslashesToSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

} // namespace

// Both document ids map to Documents and the three desktop ids to Desktop. Every other number, the
// app-data ids included, maps to the data home.
std::string SpecialFolder(int csidl) {
    switch (csidl) {
    case kCsidlPersonal:
    case kCsidlCommonDocuments:
        return XdgUserDir("DOCUMENTS", "Documents");
    case kCsidlDesktop:
    case kCsidlDesktopDirectory:
    case kCsidlCommonDesktopDirectory:
        return XdgUserDir("DESKTOP", "Desktop");
    case kCsidlAppData:
    case kCsidlLocalAppData:
    case kCsidlCommonAppData:
    default:
        return XdgDataHome();
    }
}

// An empty savePath returns gameDir unchanged. With gameDir "/g", savePath "save\\" and csidl -1,
// the result is "/g/save/" trimmed to "/g/save".
std::string SettleSaveDirectory(const std::string& gameDir, const std::string& savePath, int csidl) {
    if (savePath.empty())
        return gameDir;
    const std::string base = csidl < 0 ? gameDir : SpecialFolder(csidl);
    std::string dir = base + "/" + BackslashesToSlashes(savePath);
    // The loop stops at one character, so a path of just "/" is kept.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // Only folders under a special folder are created here; a folder relative to the game
    // directory is not made.
    if (csidl >= 0) {
        // Failure shows later, when a save is written.
        std::error_code ignored;
        fs::create_directories(dir, ignored);
    }
    return dir;
}

} // namespace velmora
