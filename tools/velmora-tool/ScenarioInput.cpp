// Loading a scenario file and its tag settings for the script subcommands.
#include "ScriptCommands.h"

#include "file/CharCode.h"
#include "file/Ini.h"
#include "script/ScriptLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora::tool {

namespace {

// True on failure.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
    // Returns true on failure. out is only changed when the whole file was read.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only bad() counts as a read error, since the copy itself ends normally at the end of the
    // file.
    if (in.bad())
        return true;
    out = std::move(bytes).str();
    return false;
}

} // namespace

// Returns empty when there is no readable system.ini, and each caller chooses its own fallback.
// ReadScenarioArguments uses "sjis", and RunPack leaves names in UTF-8.
std::string GameCharsetIn(const std::filesystem::path& dir) {
    std::string text;
    if (ReadFile(dir / "system.ini", text))
        return {};
    CIni ini;
    ini.LoadDetected(text);
    // SHIFT_JIS applies when the WINDOWS section has no CHARSET key.
    std::string charset = ini.GetString("WINDOWS", "CHARSET", "SHIFT_JIS");
    // Upper-cases ASCII letters, so "utf-8" and "Utf-8" also select UTF-8.
    for (char& c : charset)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // As the engine reads it: only UTF-8 selects UTF-8.
    return charset == "UTF-8" ? "utf8" : "sjis";
}

// Returns -1 for any other name, including an empty one; callers treat a negative value as an
// unknown charset.
int CharCodeOf(const std::string& charset) {
    if (charset == "sjis")
        return kCharCodeShiftJis;
    if (charset == "utf8")
        return kCharCodeUtf8;
    return -1;
}

bool LoadScenario(const std::string& path, const std::string& charset, CParsedScript& outScript,
                  std::string& outError) {
    const int charCode = CharCodeOf(charset);
    if (charCode < 0) {
        outError = "unknown charset " + charset + " (sjis or utf8)";
        return true;
    }
    std::string bytes;
    if (ReadFile(path, bytes)) {
        outError = "cannot read " + path;
        return true;
    }
    std::shared_ptr<const CIni> tagSettings;
    std::string tagText;
    // tag.ini is looked for beside the scenario. If it is missing or cannot be read, the script
    // loads without tag settings and no error is raised.
    const auto tagPath = std::filesystem::path(path).parent_path() / "tag.ini";
    if (std::filesystem::is_regular_file(tagPath) && !ReadFile(tagPath, tagText))
        tagSettings = MakeTagSettings(tagText, charCode);
    outScript = LoadScriptBytes(bytes, charCode, tagSettings);
    return false;
}

bool ReadScenarioArguments(const TArguments& arguments, std::size_t positionalCount, const char* usage,
                           COptions& outOptions, std::string& outCharset, CParsedScript& outScript,
                           std::string& outError) {
    if (ParseOptions(arguments, {"--charset"}, outOptions, outError))
        return true;
    if (outOptions.positional.size() != positionalCount) {
        outError = usage;
        return true;
    }
    // Without --charset, the game's own setting when its system.ini is beside the file.
    outCharset = GameCharsetIn(std::filesystem::path(outOptions.positional[0]).parent_path());
    if (outCharset.empty())
        outCharset = "sjis";
    // A --charset value overrides the system.ini setting; if it is given twice, the last one wins.
    for (const auto& [name, value] : outOptions.values)
        outCharset = value;
    return LoadScenario(outOptions.positional[0], outCharset, outScript, outError);
}

} // namespace velmora::tool
