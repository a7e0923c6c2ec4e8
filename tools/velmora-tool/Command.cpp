// The command table and the argument helpers shared by the subcommands.
#include "Command.h"
#include "SaveCommand.h"
#include "ScriptCommands.h"

#include "variables/HexDigit.h"

#include <algorithm>
#include <cstdio>

namespace velmora::tool {

// The table is built on the first call. Each entry gives the subcommand's name, usage text,
// description and runner.
const std::vector<CCommand>& Commands() {
    static const std::vector<CCommand> commands = {
        {"pack", "[--version N] [--key HEX40] [--charset sjis|utf8] OUT DIR",
         "write every file below DIR into the archive OUT (format 0-9, default 8); entry names in the character code "
         "of DIR/system.ini (or --charset)",
         RunPack},
        {"list", "ARCHIVE", "print name, offset and size of every entry (patch archives applied), in name order",
         RunList},
        {"extract", "[--key HEX40] ARCHIVE NAME [OUT]",
         "write the plain bytes of entry NAME to OUT or standard output (patch archives applied)", RunExtract},
        {"parse", "[--charset sjis|utf8] FILE",
         "print the blocks, labels and warnings of a scenario file as JSON (tag.ini beside it is used)", RunParse},
        {"compile", "[--charset sjis|utf8] FILE OUT", "write the precompiled form of a scenario file to OUT",
         RunCompile},
        {"eval", "[--int NAME=N]... [--str NAME=TEXT]... EXPR",
         "evaluate an expression against the given variables and print its result", RunEval},
        {"layout",
         "[--charset sjis|utf8] [--face FACE] [--size N] [--width W] [--height H] "
         "[--align left|center|right|equalize] [--hung 0|1] [--indent PAIRS] [--wordparts CHARS] TEXT",
         "lay TEXT out as a message layer does and print its lines and blocks as JSON", RunLayout},
        {"check", "GAME_DIR",
         "report parser warnings, unknown tags, missing jump and event targets and files that cannot be opened in "
         "every scenario of a game; exit status 1 when an error was found",
         RunCheck},
        {"tags", "",
         "print every tag and every var operation (as \"var system=NAME\") with a tab and the file and line of "
         "the source where it is registered, beside its handler",
         RunTags},
        {"compare", "[--tolerance N] [--diff OUT.png] EXPECTED ACTUAL",
         "compare two pictures channel by channel; print where and how much they differ beyond the tolerance, "
         "write the differences in red to OUT.png; exit status 1 when they differ",
         RunCompare},
        {"mja", "[--quality N] OUT.mja FPS COLOUR_DIR [ALPHA_DIR]",
         "write an .mja video from the numbered JPEG or PNG frames of COLOUR_DIR, with the luminance of the "
         "frames of ALPHA_DIR as transparency; PNG frames are encoded at quality N (default 90)",
         RunMja},
        {"debug-listen", "[--name BASE] [--size BYTES]",
         "create the debugger link's shared block and signals (BASE defaults to Velmora_Debug) and print the text a "
         "game in debug mode 2 sends, until it sends EXIT or the command is interrupted",
         RunDebugListen},
        {"save", "dump FILE",
         "print a save file (game save, saveg.dat, system.dat) as one JSON object: kind, version, sizes and every "
         "member by key, decoded where its type is known",
         RunSave},
    };
    return commands;
}

// Always returns 1, so a runner can report and exit in one statement: return Fail(...).
int Fail(const std::string& message) {
    std::fprintf(stderr, "velmora-tool: %s\n", message.c_str());
    return 1;
}

// Returns true on error, with the reason in outError.
bool ParseOptions(const TArguments& arguments, const std::vector<std::string>& allowed, COptions& out,
                  std::string& outError) {
    std::size_t i = 0;
    // Options are read only up to the first argument that does not start with "--"; any later "--"
    // word counts as positional.
    for (; i < arguments.size() && arguments[i].starts_with("--"); ++i) {
        const std::string& name = arguments[i];
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            outError = "unknown option " + name;
            return true;
        }
        // Every option takes exactly one value, which is the next argument even if that argument
        // starts with "--".
        if (i + 1 >= arguments.size()) {
            outError = "option " + name + " needs a value";
            return true;
        }
        // Repeats are kept in order rather than merged, so options such as eval's --int can be
        // given several times.
        out.values.emplace_back(name, arguments[++i]);
    }
    // Example: {"--charset", "utf8", "a.iet"} gives the values {("--charset", "utf8")} and the
    // positionals {"a.iet"}.
    out.positional.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    return false;
}

bool ParseKey(const std::string& hex, TPackKey& out) {
    // Exactly two hex digits are needed for each key byte; any other length fails.
    if (hex.size() != 2 * out.size())
        return true;
    TPackKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        // HexDigitValue is negative for a character that is not a hex digit.
        const int high = HexDigitValue(hex[2 * i]), low = HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return true;
        // The high nibble comes first: "a5" gives 10 * 16 + 5 = 165.
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    // The key is built in a local first, so out is left untouched when any digit fails.
    out = key;
    return false;
}

} // namespace velmora::tool
