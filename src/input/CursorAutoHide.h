// Hides the system cursor after a set time without mouse movement and shows it again when the mouse moves.
#pragma once

#include <cstdint>
#include <optional>

namespace velmora {

class CCursorAutoHide {
public:
    // 0 turns auto-hiding off (the caller shows the cursor); otherwise the countdown starts now.
    void SetDelay(int milliseconds, std::uint32_t now);
    int GetDelay() const { return m_delay; }
    // True when the cursor was hidden by this object and must be shown again.
    [[nodiscard]] bool OnMouseMoved(std::uint32_t now);
    // True when the cursor must be hidden now (once per quiet period).
    [[nodiscard]] bool Update(std::uint32_t now);
    // Milliseconds from now until Update hides the cursor; nothing when no hiding is due.
    std::optional<std::uint32_t> TimeUntilHide(std::uint32_t now) const;

private:
    int m_delay = 0;
    std::optional<std::uint32_t> m_lastMove;
    bool m_hidden = false;
};

} // namespace velmora
