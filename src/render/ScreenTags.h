// Tags that act on the screen as a whole.
#pragma once

namespace velmora {

class CStage;
class CVelmora;

// flip: the edit pages of the layer tree become the shown pages at once, ending any running transition.
void RegisterScreenTags(CVelmora& engine, CStage& stage);

} // namespace velmora
