// Hides the system cursor after a set time without mouse movement and shows it again when the mouse moves.
#include "input/CursorAutoHide.h"

namespace velmora {

void CCursorAutoHide::SetDelay(int milliseconds, std::uint32_t now) {
    m_delay = milliseconds < 0 ? 0 : milliseconds;
    m_hidden = false;
    if (m_delay == 0)
        m_lastMove.reset();
    else
        m_lastMove = now;
}

bool CCursorAutoHide::OnMouseMoved(std::uint32_t now) {
    if (m_delay != 0)
        m_lastMove = now;
    const bool show = m_hidden;
    m_hidden = false;
    return show;
}

std::optional<std::uint32_t> CCursorAutoHide::TimeUntilHide(std::uint32_t now) const {
    if (m_delay == 0 || !m_lastMove)
        return std::nullopt;
    const std::uint32_t quiet = now - *m_lastMove;
    const auto delay = static_cast<std::uint32_t>(m_delay);
    return quiet >= delay ? 0 : delay - quiet;
}

bool CCursorAutoHide::Update(std::uint32_t now) {
    if (m_delay == 0 || !m_lastMove || now - *m_lastMove < static_cast<std::uint32_t>(m_delay))
        return false;
    m_lastMove.reset();
    m_hidden = true;
    return true;
}

} // namespace velmora
