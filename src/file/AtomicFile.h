// Replacing a file so that a crash or power loss at any moment leaves either the old or the new contents: the bytes
// go to a temporary file in the same folder, which is flushed, synced and renamed over the old one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace velmora {

// Writes at most `length` bytes to the descriptor; returns the count written or -1 with errno set, like write(2).
// Tests put one in that fails part way.
using CFileWriteCall = std::function<ssize_t(int fd, const void* data, std::size_t length)>;

// Writes `data` as the whole content of `path` (an OS path in UTF-8); missing parent folders are created. On
// failure the old file (if any) is untouched, no temporary file is left behind and `outError` says why. True on
// failure.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, const void* data, std::size_t length,
                                       std::string& outError, const CFileWriteCall& writeCall = {});

// Whether a file name is one of the temporary files WriteFileAtomically makes (".NAME.velmora-XXXXXX").
bool IsAtomicTemporaryName(std::string_view fileName);

// Removes the temporary files in `folder` that a write killed midway left behind: only names of our own pattern,
// only regular files, and only those no running writer still holds (the writer keeps a lock on its file until the
// rename). Returns the names removed.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder);

} // namespace velmora
