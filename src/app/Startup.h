// Start-up of the engine process: command line, directories, main archive, settings, save directory.
#pragma once

#include "app/CommandLine.h"

#include <string>
#include <vector>

namespace velmora {

class CDynamicVariables;

enum class EStartupOutcome {
    Run,            // go on to the main window
    Exit,           // screen-saver preview request: end at once
    ShowSaverTitle, // screen-saver settings request: show ini.ScreenSaverTitle, then end
    NoGame,         // no game directory could be found
};

struct CStartupState {
    std::string executablePath;
    std::string gameDataPath;
    std::string mainArchive;
    std::string saveDataPath;
    CommandLineMap arguments;
    // Every -screenshot value in order (the map keeps only the last), file names made absolute.
    std::vector<std::string> screenshots;
};

// Everything before the main window: fills the settings store and makes the game directory current.
EStartupOutcome PrepareProcess(const std::vector<std::string>& arguments, const std::string& executablePath,
                               CDynamicVariables& store, CStartupState& outState);

// What screen-saver mode asks of start-up, given the command-line map.
EStartupOutcome ScreenSaverOutcome(const CommandLineMap& arguments);

// Runs the whole process; the exit status for main().
int RunVelmora(int argc, char** argv);

} // namespace velmora
