// Where the game's data lies: the game-data directory and the main pack archive.
#pragma once

#include "app/CommandLine.h"
#include "platform/ExecutablePath.h"

#include <string>

namespace velmora {

// True when `dir` holds a game: a system.ini, the default boot script, root.pfs or an archive named after the
// executable.
bool HoldsGame(const std::string& dir, const std::string& executablePath);

// The game-data directory: the first positional argument when it names a directory; else the executable's directory
// when it holds a game (or the executable carries an appended archive); else the bundled demo, beside the executable
// in the build tree or under share/velmora when installed. Empty when none is found.
std::string FindGameDirectory(const CommandLineMap& args, const std::string& executablePath);

// The main archive: the executable itself (for an appended archive) unless the game directory holds an archive named
// after the executable with the extension ".pfs", or failing that "root.pfs".
std::string SettleMainArchive(const std::string& gameDir, const std::string& executablePath);

} // namespace velmora
