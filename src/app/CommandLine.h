// The command-line map: option names and positional ordinals ("0", "1", ...) to their values.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

using CommandLineMap = std::map<std::string, std::string>;

struct CCommandLineSyntax {
    // Bytes that start an option name.
    std::string optionPrefixes = "/-";
    // Options that never take a value, so a following word stays positional.
    std::set<std::string> switches;
};

// One pass over a raw command line:
// line -> { ' ' } { ( prefix name { ' ' } [ value ] | value ) { ' ' } }
// value -> '"' bytes '"' | '\'' bytes '\'' | bytes up to ' '
CommandLineMap ParseCommandLine(std::string_view line, const CCommandLineSyntax& syntax = {});

// The syntax of this system's command line: options start with "-" only, since "/" begins absolute paths here,
// and the engine's flag options take no value.
CCommandLineSyntax EngineCommandLineSyntax();

// Joins argv[1..] into one raw line, quoting words that hold spaces, so the shell's words survive the parser.
std::string JoinArguments(const std::vector<std::string>& words);

} // namespace velmora
