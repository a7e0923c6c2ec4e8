// velmora-tool: builds, lists and unpacks the engine's pack archives.
#include "Command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Lists every entry of Commands() with its usage and summary; main sends it to stdout for a bare
// help request.
void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: velmora-tool COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const auto& command : velmora::tool::Commands())
        std::fprintf(to, "  %s %s\n      %s\n", command.name, command.usage, command.summary);
    std::fprintf(to, "\nEntry names use backslashes (a slash is accepted in NAME). --key replaces the key of the\n"
                     "scrambled index (formats 3, 5, 7, 9). Errors print one line and exit with status 1.\n");
}

} // namespace

int main(int argc, char** argv) {
    using namespace velmora::tool;
    // argv[0] is the program, so fewer than two entries means no command word was given.
    if (argc < 2)
        return Fail("no command given (try velmora-tool help)");
    const std::string name = argv[1];
    // With a second word, help prints only that command's usage line; an unknown name fails like
    // an unknown command.
    if (name == "help" || name == "--help" || name == "-h") {
        if (argc < 3) {
            PrintUsage(stdout);
            return 0;
        }
        // The string_view wrapper makes this compare text rather than two char pointers.
        for (const auto& command : Commands()) {
            if (command.name == std::string_view(argv[2])) {
                std::printf("usage: velmora-tool %s %s\n  %s\n", command.name, command.usage, command.summary);
                return 0;
            }
        }
        return Fail(std::string("unknown command ") + argv[2] + " (try velmora-tool help)");
    }
    // The first command whose name matches runs with everything after the command word, so argv[0]
    // and argv[1] are excluded.
    for (const auto& command : Commands()) {
        if (name == command.name)
            return command.run(TArguments(argv + 2, argv + argc));
    }
    return Fail("unknown command " + name + " (try velmora-tool help)");
}
