// Runs the game of a prepared process without a window (the only mode until the main window exists).
#pragma once

#include "app/Startup.h"

namespace velmora {

class CDynamicVariables;

// The exit status: 0 when the script ends or the frame count is reached, 1 when the game cannot start.
int RunHeadlessGame(const CStartupState& state, CDynamicVariables& store);

} // namespace velmora
