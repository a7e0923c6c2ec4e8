// The engine's options and what each accepts: the usage text and the check that refuses a command line the engine
// would misread (a mistyped option, a count that is not a number, a game folder that is not there).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The usage text of `velmora --help`, one option a line.
std::string EngineUsage();

// True when the command line's words ask for the usage text (-help, --help, -h).
bool AsksForHelp(const std::vector<std::string>& words);

// Checks the command line's words (argv[1..]); true on failure, with a one-line reason naming the option or path.
// executablePath lets a game folder be recognised by an archive named after the executable.
[[nodiscard]] bool CheckEngineOptions(const std::vector<std::string>& words, const std::string& executablePath,
                                      std::string& outError);

// The value after every occurrence of -name among the command line's words, in order (for options that may be
// repeated; the command-line map keeps only the last).
std::vector<std::string> OptionValues(const std::vector<std::string>& words, std::string_view name);

// A -screenshot value with its file name made absolute from the current directory, the frame kept.
std::string AnchorScreenshot(const std::string& value);

} // namespace velmora
