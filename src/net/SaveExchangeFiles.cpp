// Save files in the save-data folder, as the save exchange sees them.
#include "net/SaveExchangeFiles.h"
#include "file/FileSystem.h"

#include <cstdio>

namespace velmora {

std::string CSaveFolderFiles::Path(const std::string& file) const {
    if (m_folder.empty())
        return file;
    const char last = m_folder.back();
    // A backslash is added only when the folder does not already end in a separator: "save" and
    // "a.sav" give "save\a.sav", "save/" gives "save/a.sav".
    return last == '/' || last == '\\' ? m_folder + file : m_folder + "\\" + file;
}

std::int64_t CSaveFolderFiles::LastWriteTime(const std::string& file) {
    return velmora::LastWriteTime(Path(file));
}

bool CSaveFolderFiles::Read(const std::string& file, CMemory& out) {
    const FilePtr stream = OpenForReading(Path(file));
    if (!stream)
        return true;
    std::string bytes;
    char buffer[65536];
    // Reads 64 KiB at a time until fread returns nothing; ferror then tells a read error from the
    // end of the file.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0;)
        bytes.append(buffer, n);
    if (std::ferror(stream.get()))
        return true;
    out = CMemory::FromString(bytes);
    return false;
}

bool CSaveFolderFiles::Replace(const std::string& download, const std::string& file) {
    const std::string from = OsPath(download);
    const std::string to = OsPath(Path(file));
    // On any failure, including an empty OS path, the download is removed so no partial copy is
    // left beside the save.
    if (from.empty() || to.empty() || std::rename(from.c_str(), to.c_str()) != 0) {
        Remove(download);
        return true;
    }
    return false;
}

void CSaveFolderFiles::Remove(const std::string& download) {
    (void)RemoveFile(download);
}

} // namespace velmora
