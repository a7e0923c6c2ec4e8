// Tags that act on the screen as a whole.
#include "render/ScreenTags.h"

#include "render/Stage.h"
#include "script/ScriptBlock.h"
#include "script/Velmora.h"

namespace velmora {

void RegisterScreenTags(CVelmora& engine, CStage& stage)
{
    engine.Register("flip", [&stage](const CScriptBlock&, bool) { stage.Flip(); });
}

} // namespace velmora
