// The process-wide budget of surface pixel memory: every surface reserves its bytes here before it allocates
// them, so that a script asking for ever more large layers is refused instead of exhausting memory.
#pragma once

#include <cstddef>

namespace velmora {

class CSurfaceBudget {
public:
    // The budget when no game has set one.
    static constexpr std::size_t kDefaultLimit = std::size_t(1) << 30;

    // The default for a screen: room for a few hundred full-screen surfaces, and never less than kDefaultLimit.
    static std::size_t FittedTo(int screenWidth, int screenHeight);

    static void SetLimit(std::size_t bytes);
    static std::size_t Limit();
    static std::size_t InUse();
    // Reserves bytes; true (and nothing reserved) when they would exceed the limit, which is remembered for
    // TakeRefusal.
    [[nodiscard]] static bool Reserve(std::size_t bytes);
    static void Release(std::size_t bytes);
    // Whether a reservation was refused since the last call; clears the mark.
    static bool TakeRefusal();
};

} // namespace velmora
