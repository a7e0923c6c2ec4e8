// velmora-tool save: commands on save files.
#pragma once

#include "Command.h"

namespace velmora::tool {

int RunSave(const TArguments& arguments);

} // namespace velmora::tool
