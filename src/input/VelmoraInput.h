// The engine's input object: the process input plus a per-frame override table that Lua code fills.
#pragma once

#include "input/Input.h"

#include <array>

namespace velmora {

// Nested in the engine class as CVelmora::CVelmoraInput once that exists.
class CVelmoraInput : public CInput {
public:
    // Override entry bits: bit 0 marks the entry; bits 1..5 answer the five queries.
    static constexpr int kOverrideMarker = 1 << 0;
    static constexpr int kOverridePush = 1 << 1;
    static constexpr int kOverrideDown = 1 << 2;
    static constexpr int kOverrideDownEdge = 1 << 3;
    static constexpr int kOverrideUpEdge = 1 << 4;
    static constexpr int kOverrideDecide = 1 << 5;
    static constexpr int kAllKeys = -1;
    static constexpr int kRemoveOverride = -1;

    // Overrides last until the next update.
    void Update(std::uint32_t now) override;
    void Reset() override;

    bool IsPush(int key) override;
    bool IsDown(int key) override;
    bool IsDownEdge(int key) override;
    bool IsUpEdge(int key) override;
    bool IsDecide(int key) override;

    // status kRemoveOverride clears the entry; otherwise its low six bits are kept with the marker set.
    // key kAllKeys sets every entry. True when the key is out of range.
    [[nodiscard]] bool SetOverride(int key, int status);
    int GetOverride(int key) const;

private:
    // 1 or 0 when the key is overridden, -1 when the device answers.
    int Overridden(int key, int bit) const;

    std::array<int, kKeyIndexCount> m_overrides{};
};

} // namespace velmora
