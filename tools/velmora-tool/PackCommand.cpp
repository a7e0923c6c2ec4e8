// velmora-tool pack: builds an archive from a folder tree.
#include "Command.h"

#include "ScriptCommands.h"

#include "file/PackWriter.h"
#include "file/TextConvert.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora::tool {

namespace fs = std::filesystem;

namespace {

// Bytes below 0x80 mean the same in Shift_JIS and UTF-8, so such names need no conversion.
bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

int RunPack(const TArguments& arguments) {
    COptions options;
    std::string error;
    if (ParseOptions(arguments, {"--version", "--key", "--charset"}, options, error))
        return Fail(error);
    if (options.positional.size() != 2)
        return Fail("usage: velmora-tool pack [--version N] [--key HEX40] [--charset sjis|utf8] OUT DIR");
    // Scripts name entries in the game's character code and archives compare names as bytes, so the names on
    // disk (UTF-8) are stored in that code: by default the one of the system.ini at the top of DIR.
    std::string charset = GameCharsetIn(options.positional[1]);
    int version = CPackWriter::kDefaultVersion;
    TPackKey key = kDefaultPackIndexKey;
    for (const auto& [name, value] : options.values) {
        if (name == "--version") {
            // Only a single digit is accepted; "10" or "" is rejected.
            if (value.size() != 1 || value[0] < '0' || value[0] > '9')
                return Fail("version must be a digit 0-9: " + value);
            version = value[0] - '0';
        } else if (name == "--charset") {
            if (CharCodeOf(value) < 0)
                return Fail("unknown charset " + value + " (sjis or utf8)");
            charset = value;
        } else if (ParseKey(value, key)) {
            return Fail("key must be 40 hexadecimal digits: " + value);
        }
    }
    const fs::path out = options.positional[0];
    const fs::path root = options.positional[1];
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return Fail("not a folder: " + root.string());

    CPackWriter writer(version, key);
    // The output path is resolved once so the walk can skip the archive file itself when OUT lies
    // inside DIR.
    const fs::path outAbsolute = fs::weakly_canonical(out, ec);
    // The walk stops at the first error reported through ec, and that error is checked after the
    // loop.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || fs::weakly_canonical(it->path(), ec) == outAbsolute)
            continue;
        // Entry names are relative paths with backslashes, as scripts spell them.
        std::string name = fs::relative(it->path(), root, ec).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        if (charset == "sjis" && !IsAscii(name)) {
            const std::string converted = Utf8ToSjis(name);
            // An empty result from a non-empty name means the conversion failed.
            if (converted.empty())
                return Fail("the name " + name + " has characters Shift_JIS cannot hold (use --charset utf8)");
            name = converted;
        }
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reaching the end of the file is normal; any other stream failure means the read went
        // wrong.
        if (!in.good() && !in.eof())
            return Fail("cannot read " + it->path().string());
        writer.Add(name, CMemory::FromString(bytes));
    }
    if (ec)
        return Fail("cannot walk " + root.string() + ": " + ec.message());
    // Build is called here only as a check: for format 0, an empty result is taken to mean an
    // entry name over the 259-byte limit.
    if (writer.Build().Empty() && version == 0)
        return Fail("an entry name is too long for format 0 (259 bytes at most)");
    // Write returns true on failure.
    if (writer.Write(out.string()))
        return Fail("cannot write " + out.string());
    return 0;
}

} // namespace velmora::tool
