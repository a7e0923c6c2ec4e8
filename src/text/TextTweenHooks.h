// Connects the text tweens of text layers to a tween manager, so that they advance with the engine clock.
#pragma once

#include "text/TextLayer.h"

namespace velmora {

class CTweenManager;

// The manager must outlive every layer given these hooks and every tween they start.
CTextLayer::CTweenHooks MakeTextTweenHooks(CTweenManager& tweens);

} // namespace velmora
