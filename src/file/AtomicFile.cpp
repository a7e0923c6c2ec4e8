// Atomic file replacement with POSIX calls.
#include "file/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// The marker between the target's name and mkstemp's six characters.
constexpr std::string_view kTemporaryMarker = ".velmora-";
constexpr std::size_t kUniqueLength = 6;

std::string Reason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Makes the rename itself durable; some file systems do not allow syncing a folder, which is not an error.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

bool WriteAll(int fd, const void* data, std::size_t length, const CFileWriteCall& writeCall, std::string& outError) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t written = writeCall ? writeCall(fd, bytes, length) : ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            outError = written < 0 ? Reason("write", errno) : "write: no progress";
            return true;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return false;
}

} // namespace

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t length, std::string& outError,
                         const CFileWriteCall& writeCall) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    if (target.filename().empty()) {
        outError = "no file name";
        return true;
    }
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ignored;
    fs::create_directories(folder, ignored);

    std::string temporary =
        (folder / ("." + target.filename().string() + std::string(kTemporaryMarker) + "XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        outError = Reason("cannot create a file in " + folder.string(), errno);
        return true;
    }
    // Held until the file is renamed or removed: whoever cleans the folder up leaves a file alone while it is held,
    // and the lock goes with the process should it be killed.
    (void)::flock(fd, LOCK_EX);
    // mkstemp makes the file private; a save should get the permissions any other new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, 0666 & ~mask);

    bool failed = WriteAll(fd, data, length, writeCall, outError);
    if (!failed && ::fsync(fd) != 0) {
        outError = Reason("fsync", errno);
        failed = true;
    }
    if (!failed && ::rename(temporary.c_str(), path.c_str()) != 0) {
        outError = Reason("rename", errno);
        failed = true;
    }
    if (failed)
        ::unlink(temporary.c_str());
    if (::close(fd) != 0 && !failed) {
        outError = Reason("close", errno);
        failed = true;
    }
    if (failed)
        return true;
    SyncFolder(folder.string());
    return false;
}

bool IsAtomicTemporaryName(std::string_view fileName) {
    if (fileName.size() < 2 + kTemporaryMarker.size() + kUniqueLength || fileName.front() != '.')
        return false;
    const std::string_view unique = fileName.substr(fileName.size() - kUniqueLength);
    const std::string_view marker =
        fileName.substr(fileName.size() - kUniqueLength - kTemporaryMarker.size(), kTemporaryMarker.size());
    const auto isUnique = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    return marker == kTemporaryMarker && std::all_of(unique.begin(), unique.end(), isUnique);
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code entryError;
        if (!IsAtomicTemporaryName(name) || it->is_symlink(entryError) || !it->is_regular_file(entryError))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer that still runs holds the lock; a killed one left the file free.
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (free && ::unlink(it->path().c_str()) == 0)
            removed.push_back(name);
        ::close(fd);
    }
    return removed;
}

} // namespace velmora
