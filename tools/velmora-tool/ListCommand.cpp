// velmora-tool list: the entries of an archive as the engine sees them.
#include "Command.h"

#include "file/PackFile.h"

#include <cstdio>
#include <map>

namespace velmora::tool {

int RunList(const TArguments& arguments) {
    if (arguments.size() != 1)
        return Fail("usage: velmora-tool list ARCHIVE");
    CPackFile file;
    const auto archive = file.Mount(arguments[0]);
    if (!archive)
        return Fail("not a readable archive: " + arguments[0]);
    const std::map<std::string, CPackFile::CFileInfo> sorted(archive->m_entries.begin(), archive->m_entries.end());
    for (const auto& [name, info] : sorted)
        std::printf("%s\t%d\t%d\n", name.c_str(), info.m_offset, info.m_size);
    if (std::fflush(stdout) != 0)
        return Fail("cannot write the listing");
    // The entries that could be read are still listed, so that what survives can be extracted.
    if (archive->m_damaged)
        return Fail("the archive index is damaged; the listing is incomplete: " + archive->m_path);
    for (const auto& patch : archive->m_patches)
        if (patch->m_damaged)
            return Fail("the archive index is damaged; the listing is incomplete: " + patch->m_path);
    return 0;
}

} // namespace velmora::tool
