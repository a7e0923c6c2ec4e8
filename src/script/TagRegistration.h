// The registration functions through which each group of tags adds its handlers to the engine.
#pragma once

namespace velmora {

class CVelmora;

void RegisterFlowTags(CVelmora& engine);
void RegisterSystemTags(CVelmora& engine);
void RegisterVarTag(CVelmora& engine);

} // namespace velmora
