// velmora-tool save dump: any save file (game save, saveg.dat, system.dat) as one JSON object.
#include "SaveCommand.h"

#include "save/SaveDump.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace velmora::tool {

int RunSave(const TArguments& arguments) {
    // dump is the only subcommand, and it takes exactly one file.
    if (arguments.size() != 2 || arguments[0] != "dump")
        return Fail("usage: velmora-tool save dump FILE");
    const std::string& path = arguments[1];
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail("cannot open " + path);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stopping at the end of the file sets eof and fail, not bad, so only a real read error fails
    // here.
    if (in.bad())
        return Fail("cannot read " + path);
    std::string json;
    CSaveError error;
    // DumpSaveFile returns true on failure, filling error, which SaveErrorToolText turns into the
    // message.
    if (DumpSaveFile(bytes.data(), bytes.size(), json, error))
        return Fail(path + ": " + SaveErrorToolText(error));
    std::printf("%s\n", json.c_str());
    return 0;
}

} // namespace velmora::tool
