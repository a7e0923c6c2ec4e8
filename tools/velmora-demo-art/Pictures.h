// The demo game's pictures, each drawn from code so the game ships nothing it did not make.
#pragma once

#include "Canvas.h"

#include <string>
#include <vector>

namespace velmora::art {

struct CPicture {
    std::string name; // path below the game folder
    CCanvas canvas;
};

std::vector<CPicture> DrawBackgrounds();
std::vector<CPicture> DrawCharacters();
std::vector<CPicture> DrawInterface();
std::vector<CPicture> DrawRules();

} // namespace velmora::art
