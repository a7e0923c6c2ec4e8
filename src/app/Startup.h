// Start-up of the engine process: command line, directories, main archive, settings, save directory.
#pragma once

namespace velmora {

// Runs the whole process; the exit status for main().
int RunVelmora(int argc, char** argv);

} // namespace velmora
