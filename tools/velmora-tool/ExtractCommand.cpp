// velmora-tool extract: one entry's plain bytes, read through the engine's file layer.
#include "Command.h"

#include "file/PackFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmora::tool {

int RunExtract(const TArguments& arguments) {
    COptions options;
    std::string error;
    if (ParseOptions(arguments, {"--key"}, options, error))
        return Fail(error);
    if (options.positional.size() != 2 && options.positional.size() != 3)
        return Fail("usage: velmora-tool extract [--key HEX40] ARCHIVE NAME [OUT]");
    // SetIndexKey is a static setting applied before Mount, so the archive is mounted with it; if
    // --key is repeated, the last key is the one in force.
    for (const auto& [name, value] : options.values) {
        TPackKey key;
        if (ParseKey(value, key))
            return Fail("key must be 40 hexadecimal digits: " + value);
        CPackFile::SetIndexKey(key);
    }
    const std::string& archivePath = options.positional[0];
    std::string entryName = options.positional[1];
    // Entry names are looked up with backslash separators, so "bg/a.png" is looked up as
    // "bg\a.png".
    std::replace(entryName.begin(), entryName.end(), '/', '\\');

    CPackFile file;
    const auto archive = file.Mount(archivePath);
    if (!archive)
        return Fail("not a readable archive: " + archivePath);
    // OpenEntry returns true on failure.
    if (file.OpenEntry(archive, entryName))
        return Fail("no entry " + entryName + " in " + archivePath);

    FilePtr out;
    if (options.positional.size() == 3) {
        if (CreateFileForWriting(options.positional[2], out))
            return Fail("cannot write " + options.positional[2]);
    } else {
        // stdout is wrapped with a deleter that does nothing, so it is never closed when out goes
        // away.
        out = FilePtr(stdout, [](std::FILE*) {});
    }
    std::vector<char> buffer(1 << 20);
    std::int64_t copied = 0;
    // Copies in 1 MiB pieces until Read returns 0, adding up the bytes copied.
    for (std::size_t got; (got = file.Read(buffer.data(), buffer.size())) > 0;
         copied += static_cast<std::int64_t>(got)) {
        if (std::fwrite(buffer.data(), 1, got, out.get()) != got)
            return Fail("cannot write the entry");
    }
    if (std::fflush(out.get()) != 0)
        return Fail("cannot write the entry");
    // A short archive also ends the loop with a zero read, so comparing the count with the entry's
    // size is what tells a cut-off entry from a complete one.
    if (copied != file.Size())
        return Fail("the archive ends inside entry " + entryName);
    return 0;
}

} // namespace velmora::tool
