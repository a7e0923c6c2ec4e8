// The operating-system boundary for file names: engine names (backslashes, the process character code) become
// UTF-8 paths with forward slashes, looked up without regard to ASCII letter case when the exact name is absent.
// Also the small file-system helpers: create for writing, remove, last-write time, current directory.
#pragma once

#include "file/CharCode.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

using FilePtr = std::shared_ptr<std::FILE>;

// The OS path of an engine name. Games were written for a case-insensitive file system, so when the exact path
// does not exist each missing component is matched against its folder's listing ignoring ASCII case (an exact
// name always wins). Components that match nothing are kept as given. Empty when the name cannot be converted.
std::string OsPath(std::string_view name, int charCode = GetProcessCharCode());

// Opens an engine name for binary reading; null when it is missing or not a regular file.
FilePtr OpenForReading(std::string_view name, int charCode = GetProcessCharCode());

// Reads up to `length` bytes at byte `offset` of an open stream without using or moving the stream's position, so
// several readers (on several threads) can share one stream. Fewer bytes only at the end of the file or on an error.
std::size_t ReadAt(const FilePtr& stream, void* buffer, std::size_t length, std::int64_t offset);

// Creates (truncates) a file for binary writing, creating every missing parent folder first; true on failure.
[[nodiscard]] bool CreateFileForWriting(std::string_view name, FilePtr& outStream, int charCode = GetProcessCharCode());
[[nodiscard]] bool CreateFileForWriting(std::string_view name, int charCode = GetProcessCharCode());

// True on failure.
[[nodiscard]] bool RemoveFile(std::string_view name, int charCode = GetProcessCharCode());
// Seconds since the epoch, 0 when the file cannot be found.
std::int64_t LastWriteTime(std::string_view name, int charCode = GetProcessCharCode());
// The last-write time (seconds since the epoch) of the regular file at an OS path as it stands (no engine-name
// conversion); true when there is no regular file there.
[[nodiscard]] bool RegularFileWriteTime(const std::string& osPath, std::int64_t& outSeconds);
// True on failure.
[[nodiscard]] bool SetCurrentDirectory(std::string_view path, int charCode = GetProcessCharCode());

// Names (UTF-8) in the folder that holds `name`, and the OS form of the name's last component; from the cache.
std::vector<std::string> ListSiblings(std::string_view name, std::string& outLeaf, int charCode = GetProcessCharCode());

// Forgets the cached folder listings of the case-insensitive lookup.
void ClearDirectoryCache();

} // namespace velmora
