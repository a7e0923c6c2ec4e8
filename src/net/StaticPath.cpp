// Static file paths of the debug server: nothing outside the document root is ever named or opened.
#include "net/StaticPath.h"
#include "file/FileSystem.h"
#include "variables/VarTagOps.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace velmora {

bool StaticFilePath(std::string_view requestPath, std::string& outRelative) {
    outRelative.clear();
    // The query and fragment are cut before decoding, so an encoded "%3F" stays part of the file
    // name.
    const std::size_t cut = requestPath.find_first_of("?#");
    std::string path = UrlDecode(requestPath.substr(0, cut));
    if (path.starts_with("/"))
        path.erase(0, 1);
    // "" and "docs/" become "index.html" and "docs/index.html".
    if (path.empty() || path.ends_with("/"))
        path += "index.html";
    // Only one leading slash was removed, so "//x", or a backslash in front after decoding, fails
    // as an absolute path.
    if (path.front() == '/' || path.front() == '\\')
        return true;
    for (const unsigned char c : path) {
        // Rejects decoded control bytes, zero among them, and any ':' as used by drive prefixes.
        if (c < 0x20 || c == 0x7F || c == ':')
            return true;
    }
    std::size_t start = 0;
    // Splits on both separators, so "a\..\b" fails at its ".." segment, while "..." is an ordinary
    // name. The loop ends once start passes size after the last segment.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    outRelative = std::move(path);
    return false;
}

bool LooseFileOutsideRoot(const std::string& root, const std::string& name) {
    const std::string file = OsPath(name);
    const std::string folder = OsPath(root);
    if (file.empty() || folder.empty())
        return false;
    // realpath resolves every link. A failure means no loose file exists, which counts as not
    // outside.
    const std::unique_ptr<char, decltype(&std::free)> realFile(::realpath(file.c_str(), nullptr), &std::free);
    if (!realFile)
        return false;
    const std::unique_ptr<char, decltype(&std::free)> realRoot(::realpath(folder.c_str(), nullptr), &std::free);
    // A root that cannot be resolved makes every existing file count as outside.
    if (!realRoot)
        return true;
    std::string prefix = realRoot.get();
    // The added slash keeps root "/data/www" from accepting "/data/www2/x".
    if (!prefix.ends_with("/"))
        prefix += '/';
    return !std::string(realFile.get()).starts_with(prefix);
}

} // namespace velmora
