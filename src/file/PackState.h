// The process-wide lookup state shared by every pack file (internal to the file layer).
#pragma once

#include "file/PackFile.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace velmora::pack {

struct CPackState {
    std::unordered_map<std::string, std::shared_ptr<CPackFile::CPackFileInfo>, CStringHasher, std::equal_to<>>
        mountCache;
    // Names containing a separator that were found nowhere.
    std::unordered_set<std::string, CStringHasher, std::equal_to<>> missCache;
    // Alias name -> folder path, for names of the form ":alias\rest".
    std::unordered_map<std::string, std::string, CStringHasher, std::equal_to<>> aliases;
    std::string mainArchivePath;
    TPackKey indexKey = kDefaultPackIndexKey;
};

// No lock: files are opened on the engine thread only.
CPackState& State();

} // namespace velmora::pack
