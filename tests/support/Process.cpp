// Running the project's executables from tests.
#include "support/Process.h"

#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

// The current process environment, which posix_spawn passes unchanged to the engine.
extern char** environ;

namespace velmora::test {

CProcessRun RunShellCommand(const std::string& command) {
    CProcessRun run;
    // If the pipe cannot open, the result keeps status -1 and empty output.
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    // Reads 4096-byte chunks until fread returns 0, which happens at end of output or on a read
    // error.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int status = ::pclose(pipe);
    // pclose returns a wait status. Only a normal exit yields its exit code; a run ended by a
    // signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

int RunVelmora(const std::vector<std::string>& arguments) {
    const std::string binary = (BinaryRoot() / "velmora").string();
    std::vector<std::string> words{binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // A run that does not name its save folder gets an empty one of its own, so no run leaves save files in the
    // source tree or sees another run's.
    std::string scratch;
    // Only an exact "-savedir" word counts. If mkdtemp fails, the run goes ahead without adding
    // the flag.
    if (std::find(arguments.begin(), arguments.end(), "-savedir") == arguments.end()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-saves-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX of `pattern` in place, which is why the string's own buffer
        // is passed.
        if (::mkdtemp(pattern.data())) {
            scratch = pattern;
            words.insert(words.end(), {"-savedir", scratch});
        }
    }
    // Its destructor deletes the scratch folder on every return below, including a failed spawn or
    // wait. An empty path removes nothing.
    struct CRemove {
        std::string dir;
        ~CRemove() {
            std::error_code ignored;
            if (!dir.empty())
                std::filesystem::remove_all(dir, ignored);
        }
    } remove{scratch};
    // argv points into the strings held by `words`, so `words` must not change until posix_spawn
    // has returned.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The full path is used with no shell, so an argument containing spaces reaches the engine as
    // one word.
    if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string Quote(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// Every kept line gets a newline, so a last line without one gains one. A file that cannot be
// opened reads as empty.
std::string ReadGameLog(const std::filesystem::path& file) {
    std::istringstream lines(ScratchDir::Read(file));
    std::string kept, line;
    while (std::getline(lines, line))
        if (!line.starts_with("renderer: "))
            kept += line + "\n";
    return kept;
}

} // namespace velmora::test
