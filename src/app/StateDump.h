// -dumpstate: the engine's variables and layer tree as one JSON object, written when a run ends, so an author can
// see the state a scene left behind without reading it off the screen.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

class CVelmora;
class CVelmoraLayer;

// {"frame": N, "script": ..., "variables": {name: value, ...}, "layers": {path: {field: value, ...}, ...}}; names in
// byte order. root may be null (no layers). True on failure.
[[nodiscard]] bool WriteStateDump(CVelmora& engine, const CVelmoraLayer* root, std::int64_t frame,
                                  const std::string& file);

// The same text, for tests.
std::string StateDumpText(CVelmora& engine, const CVelmoraLayer* root, std::int64_t frame);

} // namespace velmora
