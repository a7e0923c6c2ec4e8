// Engine file names at the OS boundary, with a cached case-insensitive lookup.
#include "file/FileSystem.h"

#include "file/TextConvert.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

// A pure-ASCII name has the same bytes in every supported code, so ToOsForm can skip the
// conversion for it.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Only A to Z are folded. Bytes of 0x80 and above are left as they are, so non-ASCII letters must
// match in exact case.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// UTF-8 with forward slashes. Backslashes are replaced only after the conversion, where 0x5C is always a
// backslash and never the trail byte of a Shift_JIS character.
std::string ToOsForm(std::string_view name, int charCode) {
    // The callers take an empty result as a name that cannot be converted.
    std::string out = (charCode == kCharCodeUtf8 || IsAscii(name)) ? std::string(name) : ToUtf8(name, charCode);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Folder listings keyed by folder path, refreshed when the folder's modification time changes.
class CDirectoryCache {
public:
    // The entry of `folder` whose name equals `name` ignoring ASCII case; empty when there is none.
    std::string Find(const std::string& folder, std::string_view name) {
        // The folder must exist and be a directory; its stat result also supplies the modification
        // time that decides whether the cached listing is stale.
        struct stat info;
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return {};
        std::lock_guard lock(m_mutex);
        CListing& listing = Refreshed(folder, info);
        // The lookup uses the lowercased name, so "README.TXT" finds an entry "ReadMe.txt".
        const auto found = listing.byLowerName.find(Lower(name));
        return found == listing.byLowerName.end() ? std::string() : found->second;
    }

    std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        struct stat info;
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return names;
        std::lock_guard lock(m_mutex);
        CListing& listing = Refreshed(folder, info);
        names.reserve(listing.byLowerName.size());
        // There is one name per lowercase key, so names that differ only in case appear once, and
        // they come in hash-map order.
        for (const auto& [lower, name] : listing.byLowerName)
            names.push_back(name);
        return names;
    }

    void Clear() {
        std::lock_guard lock(m_mutex);
        m_listings.clear();
    }

private:
    struct CListing {
        bool valid = false;
        struct timespec mtime {};
        std::unordered_map<std::string, std::string> byLowerName;
    };

    // operator[] creates an empty, invalid listing for a folder not seen before, and the valid
    // flag forces it to be filled on that first call. Any change in the modification time, down to
    // the nanosecond, refills the listing.
    CListing& Refreshed(const std::string& folder, const struct stat& info) {
        CListing& listing = m_listings[folder];
        if (!listing.valid || listing.mtime.tv_sec != info.st_mtim.tv_sec ||
            listing.mtime.tv_nsec != info.st_mtim.tv_nsec) {
            Fill(folder, listing);
            listing.mtime = info.st_mtim;
        }
        return listing;
    }

    // The listing is marked valid even when the folder cannot be opened, so an unreadable folder
    // reads as empty until its modification time changes.
    static void Fill(const std::string& folder, CListing& listing) {
        listing.byLowerName.clear();
        listing.valid = true;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
        // Sorted, so that of several names differing only in case the same one is chosen every time.
        std::sort(names.begin(), names.end());
        // emplace keeps the first name for each key. Of "Foo" and "foo", the sorted-first "Foo" is
        // kept, because uppercase bytes sort before lowercase.
        for (const std::string& name : names)
            listing.byLowerName.emplace(Lower(name), name);
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, CListing> m_listings;
};

CDirectoryCache& DirectoryCache() {
    static CDirectoryCache cache;
    return cache;
}

// Rebuilds the path one component at a time, keeping the leading slash of an absolute path and
// every separator. A component that exists as written is kept; otherwise the listing of its folder
// supplies the differently cased name. For example, "/data/Img/a.PNG" becomes "/data/img/a.png"
// when those names are on disk.
std::string ResolveCase(const std::string& path) {
    std::string resolved = path.starts_with('/') ? "/" : "";
    std::size_t pos = resolved.size();
    bool matching = true;
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        const std::string_view component(path.data() + pos, next - pos);
        if (!component.empty()) {
            std::string candidate = resolved + std::string(component);
            // "." and ".." pass through unmatched. Once a component matches nothing, every later
            // component is copied without a lookup.
            if (matching && component != "." && component != ".." && !Exists(candidate)) {
                // The first component of a relative path is looked up in the current directory.
                const std::string actual = DirectoryCache().Find(resolved.empty() ? "." : resolved, component);
                if (actual.empty())
                    matching = false; // the rest cannot exist; keep it as given
                else
                    candidate = resolved + actual;
            }
            resolved = candidate;
        }
        if (next < path.size())
            resolved += '/';
        pos = next + 1;
    }
    return resolved;
}

} // namespace

// The exact path is tried first with a single stat; only a missing path pays for the walk through
// each component.
std::string OsPath(std::string_view name, int charCode) {
    if (name.empty())
        return {};
    std::string path = ToOsForm(name, charCode);
    if (path.empty() || Exists(path))
        return path;
    return ResolveCase(path);
}

FilePtr OpenForReading(std::string_view name, int charCode) {
    if (name.empty())
        return nullptr;
    // The exact name first; the case-insensitive walk only when it is not there.
    std::string path = ToOsForm(name, charCode);
    if (path.empty())
        return nullptr;
    std::FILE* raw = std::fopen(path.c_str(), "rb");
    // Only a missing file (ENOENT) starts the case walk; other errors, such as a denied
    // permission, fail at once.
    if (!raw && errno == ENOENT) {
        path = ResolveCase(path);
        raw = std::fopen(path.c_str(), "rb");
    }
    if (!raw)
        return nullptr;
    // From here on the FilePtr owns the handle, so returning null for a folder closes it.
    FilePtr stream(raw, [](std::FILE* f) { std::fclose(f); });
    // fopen accepts folders on this platform; a folder is never a file to read.
    struct stat info;
    if (::fstat(::fileno(raw), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return stream;
}

std::size_t ReadAt(const FilePtr& stream, void* buffer, std::size_t length, std::int64_t offset) {
    if (!stream || offset < 0)
        return 0;
    // pread takes an absolute offset and leaves the descriptor's position untouched. It bypasses
    // the FILE buffer, so data buffered by earlier fread calls is neither consumed nor seen.
    const int descriptor = ::fileno(stream.get());
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t got = 0;
    while (got < length) {
        const ::ssize_t read =
            ::pread(descriptor, out + got, length - got, static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        // An interrupted read is retried; a return of zero means end of file and stops with fewer
        // bytes.
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    return got;
}

bool CreateFileForWriting(std::string_view name, FilePtr& outStream, int charCode) {
    outStream.reset();
    // OsPath first resolves the case of the folders that already exist, so the folder-creating
    // loop reuses a folder present under another case instead of making a second one.
    const std::string path = OsPath(name, charCode);
    if (path.empty())
        return true;
    // Every prefix that ends before a separator is created; failures show up when the file is opened.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0777);
    std::FILE* raw = std::fopen(path.c_str(), "wb");
    if (!raw)
        return true;
    outStream = FilePtr(raw, [](std::FILE* f) { std::fclose(f); });
    return false;
}

// Creates or truncates the file, and the file is closed again when the local stream goes out of
// scope.
bool CreateFileForWriting(std::string_view name, int charCode) {
    FilePtr stream;
    return CreateFileForWriting(name, stream, charCode);
}

bool RemoveFile(std::string_view name, int charCode) {
    const std::string path = OsPath(name, charCode);
    return path.empty() || ::unlink(path.c_str()) != 0;
}

std::int64_t LastWriteTime(std::string_view name, int charCode) {
    const std::string path = OsPath(name, charCode);
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return 0;
    // Only whole seconds are returned; 0 also stands for a missing or unconvertible name.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

bool RegularFileWriteTime(const std::string& osPath, std::int64_t& outSeconds) {
    struct stat info {};
    if (osPath.empty() || ::stat(osPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return true;
    outSeconds = static_cast<std::int64_t>(info.st_mtime);
    return false;
}

bool SetCurrentDirectory(std::string_view path, int charCode) {
    const std::string os = OsPath(path, charCode);
    return os.empty() || ::chdir(os.c_str()) != 0;
}

std::vector<std::string> ListSiblings(std::string_view name, std::string& outLeaf, int charCode) {
    const std::string path = OsPath(name, charCode);
    // For "dir/file" the leaf is "file" and the folder is "dir". A name with no slash lists ".",
    // and a name directly under the root lists "/".
    const std::size_t slash = path.rfind('/');
    outLeaf = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return DirectoryCache().Names(folder);
}

// Every folder is listed again on its next lookup.
void ClearDirectoryCache() {
    DirectoryCache().Clear();
}

} // namespace velmora
