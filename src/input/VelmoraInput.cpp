// The engine's input object: the process input plus a per-frame override table that Lua code fills.
#include "input/VelmoraInput.h"

namespace velmora {

void CVelmoraInput::Update(std::uint32_t now) {
    // Clearing the table before the device update makes an override set by Lua last only until the
    // next Update.
    m_overrides.fill(0);
    CInput::Update(now);
}

void CVelmoraInput::Reset() {
    m_overrides.fill(0);
    CInput::Reset();
}

// An entry of 0 has no marker, so the device answers; otherwise the queried bit decides. For
// example entry 5 (marker plus down) makes IsDown true and IsPush false.
int CVelmoraInput::Overridden(int key, int bit) const {
    if (key < 0 || key >= kKeyIndexCount || m_overrides[key] == 0)
        return -1;
    return (m_overrides[key] & bit) != 0 ? 1 : 0;
}

bool CVelmoraInput::IsPush(int key) {
    const int answer = Overridden(key, kOverridePush);
    // Each query follows this pattern: the override's answer when there is one, otherwise the base
    // class's.
    return answer >= 0 ? answer == 1 : CInput::IsPush(key);
}

bool CVelmoraInput::IsDown(int key) {
    const int answer = Overridden(key, kOverrideDown);
    return answer >= 0 ? answer == 1 : CInput::IsDown(key);
}

bool CVelmoraInput::IsDownEdge(int key) {
    const int answer = Overridden(key, kOverrideDownEdge);
    return answer >= 0 ? answer == 1 : CInput::IsDownEdge(key);
}

bool CVelmoraInput::IsUpEdge(int key) {
    const int answer = Overridden(key, kOverrideUpEdge);
    return answer >= 0 ? answer == 1 : CInput::IsUpEdge(key);
}

bool CVelmoraInput::IsDecide(int key) {
    const int answer = Overridden(key, kOverrideDecide);
    return answer >= 0 ? answer == 1 : CInput::IsDecide(key);
}

bool CVelmoraInput::SetOverride(int key, int status) {
    // For example status 4 is stored as 5. Status 0 is stored as 1, the marker alone, which makes
    // every query false.
    const int entry = status == kRemoveOverride ? 0 : ((status & 0x3F) | kOverrideMarker);
    // kAllKeys and kRemoveOverride share the value -1, so SetOverride(-1, -1) clears every entry.
    if (key == kAllKeys) {
        m_overrides.fill(entry);
        return false;
    }
    if (key < 0 || key >= kKeyIndexCount)
        return true;
    m_overrides[key] = entry;
    return false;
}

int CVelmoraInput::GetOverride(int key) const {
    // Returns the stored entry with its marker bit, or 0 for keys out of range.
    return key >= 0 && key < kKeyIndexCount ? m_overrides[key] : 0;
}

} // namespace velmora
