// The message layers' part of a game record: per layer its font stack, its four text tween lists, its click-wait
// glyph and auto-mode icon, and which layers stand in the layer tree.
#pragma once

#include "save/BlockCollections.h"
#include "save/GameRecord.h"
#include "text/MessageLayerState.h"

#include <map>
#include <string>

namespace velmora {

void CaptureMessageLayers(const std::map<std::string, CMessageLayerState>& layers, CGameRecord& outRecord);

// The layout blocks each layer had when its current page began: prohibit in the first replayed map, indent in the
// second, wordparts among the layout blocks, each under the layer's name. What was kept before is replaced.
void CaptureLayoutBlocks(const std::map<std::string, CMessageLayerState>& layers, CBlockCollections& outBlocks);

// Leaves a message layer out of the record and the block collections: a loaded game does not make it.
void ForgetMessageLayer(const std::string& name, CGameRecord& record, CBlockCollections& blocks);

// Gives one message layer, made by the engine, what the record keeps under its name; what the record does not name
// keeps its state. The layer's property record becomes the top of its font stack; the layout blocks of the record
// become its settings at the start of its page (the restore runs them again on the layer).
void RestoreMessageLayer(const CGameRecord& record, const std::string& name, CMessageLayerState& state);

} // namespace velmora
