// The message layers' part of a game record: per layer its font stack, its four text tween lists, its click-wait
// glyph and auto-mode icon, and which layers stand in the layer tree.
#pragma once

#include "save/GameRecord.h"
#include "text/MessageLayerState.h"

#include <map>
#include <string>

namespace velmora {

void CaptureMessageLayers(const std::map<std::string, CMessageLayerState>& layers, CGameRecord& outRecord);

// Gives one message layer, made by the engine, what the record keeps under its name; what the record does not name
// keeps its state. The layer's property record becomes the top of its font stack.
void RestoreMessageLayer(const CGameRecord& record, const std::string& name, CMessageLayerState& state);

} // namespace velmora
