// The small records and encodings of a saved game that no other subsystem writes itself: the auto-mode and backlog
// icons, the click-wait glyphs, a message layer's text tween list, and the key-code tables of push handlers.
#pragma once

#include "file/Serializable.h"
#include "file/Serializer.h"
#include "script/ScriptBlock.h"
#include "text/MessageLayerState.h"
#include "text/TextLayer.h"

#include <cstdint>
#include <map>

namespace velmora {

// Key 1 enabled flag, key 2 layer name.
struct CSavedIcon : public ISerializable {
    CIconInfo info;

    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;
};

// Keys 1 homing, 2 click-wait glyph on, 3 page-wait glyph on, 4 click-wait layer, 5 and 6 its offset, 7 page-wait
// layer, 8 and 9 its offset.
struct CSavedGlyph : public ISerializable {
    CGlyphInfo info;

    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;
};

// One message layer's tween list (in, out, show or hide): key 1, the records as type-erased values.
struct CSavedTweens : public ISerializable {
    CTextLayer::CTweenList tweens;

    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;
};

// A tween list: a count, then each record in its own scope through the serializer extension.
void WriteValue(CSerializer& s, const CTextLayer::CTweenList& tweens);
[[nodiscard]] bool ReadValue(CSerializer& s, CTextLayer::CTweenList& out);

// Handlers by key code: a count, then per entry the int32 key code and the block in its own scope.
using CKeyHandlerMap = std::map<std::int32_t, CScriptBlock>;
void WriteValue(CSerializer& s, const CKeyHandlerMap& handlers);
[[nodiscard]] bool ReadValue(CSerializer& s, CKeyHandlerMap& out);

} // namespace velmora
