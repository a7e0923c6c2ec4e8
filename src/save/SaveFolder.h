// Choosing the folder save files go to: the save directory start-up settled on, or a folder of the user's data
// directory when that one cannot be created or written.
#pragma once

#include "save/SaveLog.h"

#include <string>

namespace velmora {

// True when the folder exists or can be made, and a file can be created in it.
bool IsWritableFolder(const std::string& folder);

// `settled` when it is writable; otherwise $XDG_DATA_HOME/velmora/<last component of gameFolder> (XDG_DATA_HOME
// defaults to ~/.local/share). Paths are OS paths in UTF-8. The folder chosen is reported.
std::string ChooseSaveFolder(const std::string& settled, const std::string& gameFolder, ISaveLog& log);

} // namespace velmora
