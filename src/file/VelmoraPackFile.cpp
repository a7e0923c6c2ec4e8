// Path aliases over pack-file name resolution.
#include "file/VelmoraPackFile.h"

#include "file/PackState.h"
#include "file/WholeFile.h"

namespace velmora {

using pack::State;

// Only with copyState does the copy take over this file's pack state; otherwise it is a
// default-constructed CVelmoraPackFile.
std::shared_ptr<CFile> CVelmoraPackFile::Clone(bool copyState) const {
    auto copy = std::make_shared<CVelmoraPackFile>();
    if (copyState)
        copy->CopyPackStateFrom(*this);
    return copy;
}

bool CVelmoraPackFile::Open(const std::string& name) {
    if (!name.starts_with(':'))
        return CPackFile::Open(name);
    // The previous file is closed before the alias is parsed, so each alias failure below returns
    // true with nothing left open.
    Close();
    // name -> ':' alias ('\' | '/') rest
    if (name.size() < 2 || name[1] == '/')
        return true;
    // For ":bg\title.png", end is 3, the alias is "bg" and the rest is "\title.png"; for ":bg"
    // alone, end is npos and the alias's path opens with nothing appended. ":\x" gives an empty
    // alias and fails.
    const std::size_t end = name.find_first_of("\\/", 1);
    const std::string alias = name.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    if (alias.empty())
        return true;
    const auto found = State().aliases.find(alias);
    if (found == State().aliases.end())
        return true;
    const std::string rest = end == std::string::npos ? std::string() : name.substr(end);
    return CPackFile::Open(found->second + rest);
}

void CVelmoraPackFile::SetAlias(const std::string& alias, const std::string& path) {
    if (path.empty())
        State().aliases.erase(alias);
    else
        State().aliases.insert_or_assign(alias, path);
}

void CVelmoraPackFile::ClearAliases() {
    State().aliases.clear();
}

bool ReadWholeFile(const std::string& name, CMemory& out, std::int64_t limit) {
    CVelmoraPackFile file;
    // Open returns true on failure, so the || short-circuits and ReadToEnd runs only on a file
    // that opened.
    return file.Open(name) || ReadToEnd(file, out, limit);
}

} // namespace velmora
