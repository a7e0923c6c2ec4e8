// The debug page built into the engine, served at "/" when the document root has no index.html of its own.
#pragma once

#include <string_view>

namespace velmora {

std::string_view BuiltInDebugPage();

} // namespace velmora
