// Runs the game of a prepared process in the main window.
#pragma once

#include "app/Startup.h"

namespace velmora {

class CDynamicVariables;

// The exit status: 0 when the game ran, 1 when there is no display or the window or the boot script failed.
int RunWindowedGame(const CStartupState& state, CDynamicVariables& store);

} // namespace velmora
