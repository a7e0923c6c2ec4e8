// The subcommands of velmora-tool: each is one row of the command table with its usage line.
#pragma once

#include "file/PackKey.h"

#include <string>
#include <vector>

namespace velmora::tool {

using TArguments = std::vector<std::string>;

struct CCommand {
    const char* name;
    const char* usage;   // arguments after the command name
    const char* summary; // one line for the help text
    int (*run)(const TArguments& arguments);
};

// Keep in the order the help text lists them.
const std::vector<CCommand>& Commands();

// Prints "velmora-tool: <message>" on stderr and returns the exit status 1.
int Fail(const std::string& message);

// Options of the form "--name value" taken from the front of the arguments; the rest stay positional.
struct COptions {
    std::vector<std::pair<std::string, std::string>> values;
    TArguments positional;
};
// True on failure (an option that is not allowed or lacks its value); `outError` says why.
[[nodiscard]] bool ParseOptions(const TArguments& arguments, const std::vector<std::string>& allowed, COptions& out,
                                std::string& outError);
// Forty hexadecimal digits; true on failure.
[[nodiscard]] bool ParseKey(const std::string& hex, TPackKey& out);

int RunPack(const TArguments& arguments);
int RunList(const TArguments& arguments);
int RunExtract(const TArguments& arguments);
int RunLayout(const TArguments& arguments);
int RunCheck(const TArguments& arguments);
int RunCompare(const TArguments& arguments);
int RunTags(const TArguments& arguments);
int RunMja(const TArguments& arguments);
int RunDebugListen(const TArguments& arguments);

} // namespace velmora::tool
