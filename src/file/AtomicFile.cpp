// Atomic file replacement with POSIX calls.
#include "file/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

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

    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        outError = Reason("cannot create a file in " + folder.string(), errno);
        return true;
    }
    // mkstemp makes the file private; a save should get the permissions any other new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, 0666 & ~mask);

    bool failed = WriteAll(fd, data, length, writeCall, outError);
    if (!failed && ::fsync(fd) != 0) {
        outError = Reason("fsync", errno);
        failed = true;
    }
    if (::close(fd) != 0 && !failed) {
        outError = Reason("close", errno);
        failed = true;
    }
    if (!failed && ::rename(temporary.c_str(), path.c_str()) != 0) {
        outError = Reason("rename", errno);
        failed = true;
    }
    if (failed) {
        ::unlink(temporary.c_str());
        return true;
    }
    SyncFolder(folder.string());
    return false;
}

} // namespace velmora
