// Running the project's executables from tests as separate processes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

struct CProcessRun {
    int status = -1; // the exit status, or -1 when the process did not exit normally
    std::string out; // what the command wrote to its standard output
};

// Runs `command` through the shell and collects its standard output; redirections in `command` apply.
CProcessRun RunShellCommand(const std::string& command);

// Runs the velmora executable of this build with `arguments` (no shell); its exit status, or -1 when it could not
// run or did not exit normally.
int RunVelmora(const std::vector<std::string>& arguments);

// A path in double quotes for a shell command line.
std::string Quote(const std::filesystem::path& path);

// A run's log file without the line that names the renderer a windowed run chose, so windowed runs compare their
// game's own lines.
std::string ReadGameLog(const std::filesystem::path& file);

} // namespace velmora::test
