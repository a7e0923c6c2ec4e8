// Running the project's executables from tests.
#include "support/Process.h"

#include <cstdio>
#include <sys/wait.h>

namespace velmora::test {

CProcessRun RunShellCommand(const std::string& command)
{
    CProcessRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quote(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

} // namespace velmora::test
