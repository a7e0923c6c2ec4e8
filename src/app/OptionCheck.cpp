// The engine's options and their check.
#include "app/OptionCheck.h"

#include "app/GameLocation.h"
#include "app/RunOptions.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace velmora {

namespace {

namespace fs = std::filesystem;

// The kind of value an option takes; it picks the branch CheckValue tests and whether
// CheckEngineOptions reads a value word at all.
enum class EValue {
    None,       // a switch
    Count,      // a whole number, 0 or more
    Integer,    // a whole number (the command line cannot carry a negative one)
    Text,       // anything, even empty
    Clock,      // "fixed"
    File,       // a file name that must not name a folder
    Screenshot, // FILE or FRAME:FILE
    AutoClick,  // N or N@X,Y
    Start,      // FILE or FILE:LABEL
    Renderer,   // "gl" or "software"
};

// A null usage keeps the option out of EngineUsage and, with a Text value, marks it as a
// screen-saver request whose value is never checked.
struct COption {
    const char* name;
    EValue value;
    const char* usage;
};

// Keep in step with the README's option table.
constexpr COption kOptions[] = {
    {"headless", EValue::None, "-headless                 no window and no sound device"},
    {"frames", EValue::Count, "-frames N                 end after N frames"},
    {"clock", EValue::Clock, "-clock fixed              1000/60 ms per frame, frames not paced"},
    {"log", EValue::Text, "-log FILE                 debug output to FILE"},
    {"debugmode", EValue::Integer, "-debugmode M              override DEBUG_MODE"},
    {"debuglevel", EValue::Integer, "-debuglevel L             override DEBUG_LEVEL"},
    {"fsr", EValue::None, "-fsr                      the software renderer"},
    {"renderer", EValue::Renderer, "-renderer gl|software     OpenGL or the software renderer"},
    {"screenshot", EValue::Screenshot, "-screenshot [FRAME:]FILE  a frame as PNG (the last one without FRAME)"},
    {"soundout", EValue::Text, "-soundout FILE            the run's sound as a WAVE file"},
    {"input", EValue::File, "-input FILE               scripted input events"},
    {"autoclick", EValue::AutoClick, "-autoclick N[@X,Y]        a left click every N frames (at X,Y)"},
    {"start", EValue::Start, "-start FILE[:LABEL]       play from FILE (at LABEL) after a fresh start"},
    {"watch", EValue::None, "-watch                    read the running script again when its file changes"},
    {"dumpstate", EValue::File, "-dumpstate FILE           variables and layers as JSON when the run ends"},
    {"savedir", EValue::Text, "-savedir DIR              save files in DIR instead of the game's save folder"},
    // Screen-saver requests.
    {"s", EValue::Text, nullptr},
    {"S", EValue::Text, nullptr},
    {"p", EValue::Text, nullptr},
    {"P", EValue::Text, nullptr},
};

// Exact, case-sensitive match on the name without its dash, so "s" and "S" are separate entries;
// null for anything not in the table.
const COption* FindOption(std::string_view name) {
    for (const COption& option : kOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

// A plain decimal number: an optional '-' only when allowed, then 1 to 9 digits, nothing else.
bool IsNumber(std::string_view text, bool allowNegative) {
    // The nine-digit cap keeps every accepted number below 1,000,000,000, inside a 32-bit int:
    // "999999999" passes, "1234567890" fails.
    if (allowNegative && text.starts_with('-'))
        text.remove_prefix(1);
    if (text.empty() || text.size() > 9)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "30" is a plain count; "30@100,200" splits at '@' into "30" and "100,200", then at the first
// comma into "100" and "200". "30@" or "30@1,2,3" fails, the first for want of a comma, the second
// because "2,3" is not a number.
bool IsAutoClick(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos)
        return IsNumber(text, false);
    const std::string_view point = text.substr(at + 1);
    const std::size_t comma = point.find(',');
    return IsNumber(text.substr(0, at), false) && comma != std::string_view::npos &&
           IsNumber(point.substr(0, comma), false) && IsNumber(point.substr(comma + 1), false);
}

// Empty when the value suits the option, else why not.
std::string CheckValue(const COption& option, const std::string& value) {
    // Messages name the option as it was typed, with its dash.
    const std::string flag = std::string("-") + option.name;
    std::error_code error;
    switch (option.value) {
    case EValue::None:
    case EValue::Text:
        return {};
    case EValue::Count:
        return IsNumber(value, false) ? std::string()
                                      : flag + " takes a whole number of 0 or more, not '" + value + "'";
    case EValue::Integer:
        return IsNumber(value, false) ? std::string() : flag + " takes a whole number, not '" + value + "'";
    case EValue::Clock:
        return value == "fixed" ? std::string() : flag + " takes 'fixed', not '" + value + "'";
    case EValue::Renderer:
        return value == "gl" || value == "software" ? std::string()
                                                    : flag + " takes 'gl' or 'software', not '" + value + "'";
    // With an error code, is_directory answers false instead of throwing when the path does not
    // exist, so a file that is yet to be written passes.
    case EValue::File:
        if (value.empty())
            return flag + " needs a file name";
        return fs::is_directory(value, error) ? flag + " names a folder, not a file: " + value : std::string();
    case EValue::Screenshot: {
        if (value.empty())
            return flag + " needs a file name";
        // Only a numeric frame followed by nothing is refused: "12:" fails, while "12:shot.png"
        // and "a:b" pass, the last because its prefix is not a number and so is taken as a file
        // name.
        const std::size_t colon = value.find(':');
        if (colon != std::string::npos && IsNumber(std::string_view(value).substr(0, colon), false) &&
            colon + 1 == value.size())
            return flag + " needs a file name after the frame: " + value;
        return {};
    }
    // ":LABEL" with no file is refused, as is an empty value.
    case EValue::Start:
        return value.empty() || value.starts_with(':') ? flag + " needs a script file, as FILE or FILE:LABEL"
                                                       : std::string();
    case EValue::AutoClick:
        return IsAutoClick(value) ? std::string() : flag + " takes N or N@X,Y (whole numbers), not '" + value + "'";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

} // namespace

// Every value that follows an exact "-name" word, in order. The value word is consumed, so in
// "-log -log x" the second "-log" is the value and "x" is ignored; a "-name" as the last word
// gives nothing.
std::vector<std::string> OptionValues(const std::vector<std::string>& words, std::string_view name) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].size() == name.size() + 1 && words[i][0] == '-' && std::string_view(words[i]).substr(1) == name)
            values.push_back(words[++i]);
    return values;
}

std::string AnchorScreenshot(const std::string& value) {
    const CScreenshotRequest request = ParseScreenshotRequest(value);
    std::error_code error;
    // Resolved against the current directory at the time of the call; if that fails the name is
    // kept as given.
    const fs::path absolute = fs::absolute(request.file, error);
    const std::string file = error ? request.file : absolute.string();
    // A frame is put back in front: "5:out.png" becomes "5:" followed by the absolute path, while
    // a negative frame yields the path alone.
    return request.frame < 0 ? file : std::to_string(request.frame) + ":" + file;
}

std::string EngineUsage() {
    std::string usage = "usage: velmora [GAME_DIR] [options]\n"
                        "Plays the game in GAME_DIR (the folder of its system.ini or root.pfs); without it, the game "
                        "beside the executable or the bundled demo.\n";
    // Options with no usage text (the screen-saver requests) are left out; -help is added by hand
    // because kOptions does not list it.
    for (const COption& option : kOptions)
        if (option.usage)
            usage += std::string("  ") + option.usage + "\n";
    usage += "  -help                     this text\n";
    return usage;
}

// Any of the three spellings anywhere among the words counts, whatever else is given.
bool AsksForHelp(const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(),
                       [](const std::string& word) { return word == "-help" || word == "--help" || word == "-h"; });
}

// True with outError on the first problem found; options are all checked before the game folder,
// so an option error is reported ahead of a bad folder.
bool CheckEngineOptions(const std::vector<std::string>& words, const std::string& executablePath,
                        std::string& outError) {
    // Word by word rather than from the command-line map: the map cannot hold a value that starts with "-", so
    // "-frames -5" would lose what the author typed.
    std::string game;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A word without a dash is the game folder; a second one is an error.
        if (!word.starts_with('-')) {
            if (!game.empty()) {
                outError = "unexpected argument '" + word + "' (only one game folder may be given)";
                return true;
            }
            game = word;
            continue;
        }
        const COption* option = FindOption(std::string_view(word).substr(1));
        if (!option) {
            outError = "unknown option " + word;
            return true;
        }
        // A switch takes no value, so the next word is examined as a word of its own.
        if (option->value == EValue::None)
            continue;
        const bool hasValue = i + 1 < words.size() && !words[i + 1].starts_with('-');
        // Screen-saver requests take the following word if it has no dash and never check it.
        if (option->value == EValue::Text && !option->usage) {
            i += hasValue ? 1 : 0; // the screen-saver requests may carry a window handle
            continue;
        }
        if (!hasValue) {
            // The map the engine reads cannot hold a value that starts with "-": a negative number is refused here
            // rather than read as another option.
            const bool numeric = option->value == EValue::Count || option->value == EValue::Integer ||
                                 option->value == EValue::AutoClick;
            // With a following word present and a numeric option, that word starts with '-', so
            // "-frames -5" reports "takes a whole number of 0 or more, not '-5'"; "-log -x" or a
            // trailing "-log" reports "needs a value".
            outError = i + 1 < words.size() && numeric
                           ? word + " takes a whole number of 0 or more, not '" + words[i + 1] + "'"
                           : word + " needs a value";
            return true;
        }
        // The value word is consumed here, so the loop resumes after it.
        outError = CheckValue(*option, words[++i]);
        if (!outError.empty())
            return true;
    }
    if (!game.empty()) {
        std::error_code error;
        if (!fs::is_directory(game, error)) {
            outError = "no game folder at " + game;
            return true;
        }
        // HoldsGame is given the executable's path as well as the folder.
        if (!HoldsGame(game, executablePath)) {
            outError = "no game in " + game + " (no system.ini, main.iet or root.pfs)";
            return true;
        }
    }
    return false;
}

} // namespace velmora
