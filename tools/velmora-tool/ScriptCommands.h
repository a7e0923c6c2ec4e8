// The script subcommands of velmora-tool (parse, compile, eval) and what they share.
#pragma once

#include "Command.h"

#include "script/ParsedScript.h"

#include <filesystem>
#include <string>

namespace velmora::tool {

int RunParse(const TArguments& arguments);
int RunCompile(const TArguments& arguments);
int RunEval(const TArguments& arguments);

// Reads a scenario file as the engine would: precompiled files as stored, text through the parser with the
// "tag.ini" in the same folder (if any). `charset` is "sjis" or "utf8". True on failure, with `outError` set.
[[nodiscard]] bool LoadScenario(const std::string& path, const std::string& charset, CParsedScript& outScript,
                                std::string& outError);
// The common front of parse and compile: the --charset option, exactly `positionalCount` positional arguments
// (else `usage` is the error) and the scenario named by the first. True on failure, with `outError` set.
[[nodiscard]] bool ReadScenarioArguments(const TArguments& arguments, std::size_t positionalCount, const char* usage,
                                         COptions& outOptions, std::string& outCharset, CParsedScript& outScript,
                                         std::string& outError);
// "utf8" or "sjis" as the game whose system.ini is in `dir` reads its scripts; empty without a system.ini there.
std::string GameCharsetIn(const std::filesystem::path& dir);
// The character code of a --charset value, or -1 for an unknown name.
int CharCodeOf(const std::string& charset);

} // namespace velmora::tool
