// Icons, glyphs, tween lists and key-code handler tables in saved games.
#include "save/SaveValues.h"

#include "save/TweenInfoSerializer.h"

#include <any>

namespace velmora {

void CSavedIcon::Serialize(CSerializer& s) const {
    s.Put(1, info.enabled);
    s.Put(2, info.layer);
}

void CSavedIcon::Deserialize(CSerializer& s) {
    s.Get(1, info.enabled);
    s.Get(2, info.layer);
}

void CSavedGlyph::Serialize(CSerializer& s) const {
    s.Put(1, info.homing);
    s.Put(2, info.clickEnabled);
    s.Put(3, info.pageEnabled);
    s.Put(4, info.clickLayer);
    // Brace initialisation refuses to compile if the coordinate type would narrow to int32, so
    // keys 5, 6, 8 and 9 always hold int32 values.
    s.Put(5, std::int32_t{info.clickOffset.x});
    s.Put(6, std::int32_t{info.clickOffset.y});
    s.Put(7, info.pageLayer);
    s.Put(8, std::int32_t{info.pageOffset.x});
    s.Put(9, std::int32_t{info.pageOffset.y});
}

void CSavedGlyph::Deserialize(CSerializer& s) {
    s.Get(1, info.homing);
    s.Get(2, info.clickEnabled);
    s.Get(3, info.pageEnabled);
    s.Get(4, info.clickLayer);
    s.Get(5, info.clickOffset.x);
    s.Get(6, info.clickOffset.y);
    s.Get(7, info.pageLayer);
    s.Get(8, info.pageOffset.x);
    s.Get(9, info.pageOffset.y);
}

void CSavedTweens::Serialize(CSerializer& s) const {
    s.Put(1, tweens);
}

void CSavedTweens::Deserialize(CSerializer& s) {
    s.Get(1, tweens);
}

void WriteValue(CSerializer& s, const CTextLayer::CTweenList& tweens) {
    // The tween extension is registered before any record is written so that WriteAny can handle
    // CTweenInfo values; Registered() does the work only on its first call, so calling it on every
    // write costs nothing more.
    CTweenInfoSerializer::Registered();
    s.Write(static_cast<std::int32_t>(tweens.size()));
    for (const CTextLayer::CTweenInfo& tween : tweens)
        s.WriteAny(std::any(tween));
}

bool ReadValue(CSerializer& s, CTextLayer::CTweenList& out) {
    CTweenInfoSerializer::Registered();
    std::size_t count = 0;
    // A count that cannot be read ends the read at once, before anything is built.
    if (serial::ReadCount(s, 0, count))
        return true;
    CTextLayer::CTweenList tweens;
    for (std::size_t i = 0; i < count; ++i) {
        // The value is seeded with a default CTweenInfo: the tween serializer refuses any other
        // type, and keys missing from a record keep these defaults.
        std::any value = CTextLayer::CTweenInfo();
        if (s.ReadAny(value))
            return true;
        tweens.push_back(std::any_cast<const CTextLayer::CTweenInfo&>(value));
    }
    // Only a complete read replaces `out`; every failure returns true earlier and leaves it as it
    // was.
    out = std::move(tweens);
    return false;
}

void WriteValue(CSerializer& s, const CKeyHandlerMap& handlers) {
    // std::map iterates in key order, so entries are written in ascending key code, each as the
    // key and then the block.
    s.Write(static_cast<std::int32_t>(handlers.size()));
    for (const auto& [key, block] : handlers) {
        s.Write(key);
        s.WriteObject(block);
    }
}

bool ReadValue(CSerializer& s, CKeyHandlerMap& out) {
    std::size_t count = 0;
    if (serial::ReadCount(s, 4, count))
        return true;
    CKeyHandlerMap handlers;
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t key = 0;
        if (s.Read(key))
            return true;
        CScriptBlock block;
        s.ReadObject(block);
        // Assignment through operator[] overwrites, so a key code that appears twice in the stream
        // keeps the block read last.
        handlers[key] = std::move(block);
    }
    out = std::move(handlers);
    return false;
}

} // namespace velmora
