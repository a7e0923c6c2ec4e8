// What the tests of saves through the velmora executable share: a game folder with its own save folder, runs of it
// headless under the fixed clock, and readings of the state dumps the runs leave.
#pragma once

#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

// A 320 x 240 game in UTF-8 that reports errors and warnings.
struct CRunGame {
    ScratchDir dir;
    std::filesystem::path game;
    std::filesystem::path saves;
    CRunGame() : game(dir / "game"), saves(dir / "saves") {
        dir.Write("game/system.ini", "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\nBOOT=main.iet\n"
                                     "DEBUG_MODE=1\nDEBUG_LEVEL=1\n");
        std::filesystem::create_directories(saves);
    }
    // Runs headless for `frames` frames from the boot script or from `start`, leaving NAME.log, NAME.json and
    // NAME.png (the last frame) in the scratch folder; `extra` options are added. True when it exited cleanly.
    bool Run(const std::string& name, int frames, const std::string& start = {},
             const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> words{game.string(), "-headless",
                                       "-clock",      "fixed",
                                       "-frames",     std::to_string(frames),
                                       "-savedir",    saves.string(),
                                       "-log",        (dir / (name + ".log")).string(),
                                       "-dumpstate",  (dir / (name + ".json")).string(),
                                       "-screenshot", (dir / (name + ".png")).string()};
        if (!start.empty())
            words.insert(words.end(), {"-start", start});
        words.insert(words.end(), extra.begin(), extra.end());
        return RunVelmora(words) == 0;
    }
    std::string Read(const std::string& file) const { return ScratchDir::Read(dir / file); }
};

// Whether the dump holds the variable with the value, written as a number or as a string.
inline bool HasVariable(const std::string& json, const std::string& name, const std::string& value) {
    const std::string key = "\"" + name + "\": ";
    return json.find(key + value + ",") != std::string::npos || json.find(key + value + "\n") != std::string::npos ||
           json.find(key + "\"" + value + "\"") != std::string::npos;
}

// The dump as the game left it: without its first line ("frame", which both runs share anyway), with numbers
// whether kept as numbers or as strings (global files keep every value as a string), and without the
// already-read flag of the last block (a loaded game has read its blocks before).
inline std::string GameState(const std::string& json) {
    std::istringstream in(json);
    std::string line, out;
    std::getline(in, line);
    const std::regex quotedNumber("\"(-?[0-9]+)\"(,?)$");
    while (std::getline(in, line))
        if (line.find("s.status.alreadyread") == std::string::npos)
            out += std::regex_replace(line, quotedNumber, "$1$2") + "\n";
    return out;
}

} // namespace velmora::test
