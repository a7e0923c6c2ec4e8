// The save directory: SAVEPATH below the game directory or below a user folder named by a Windows CSIDL value.
#pragma once

#include <string>

namespace velmora {

// The user folder this system offers for a CSIDL value that games use: application data (roaming, local and common)
// is $XDG_DATA_HOME, documents the XDG documents folder, the desktop the XDG desktop folder; anything else is
// $XDG_DATA_HOME.
std::string SpecialFolder(int csidl);

// Empty savePath: the game directory. Negative csidl: below the game directory; else below SpecialFolder(csidl).
// When a special folder is used the directory chain is created.
std::string SettleSaveDirectory(const std::string& gameDir, const std::string& savePath, int csidl);

} // namespace velmora
