// The frame pump loop.
#include "app/GameApplication.h"

namespace velmora {

int CGameApplication::Run() {
    while (RunOnce() == PumpResult::Continue) {
    }
    return 0;
}

PumpResult CGameApplication::RunOnce() {
    // A frame after the sleep starts a new schedule: the sleep is neither a stall to report nor lateness to catch
    // up, and the input that ended it is answered at once.
    if (const std::uint32_t idle = IdleWait(); idle > 0 && !WaitForEvent(idle))
        m_fps->Reset();
    ProcessEvents();
    if (m_quit)
        return PumpResult::Quit;
    m_fps->Wait();
    Update();
    if (!m_fps->Dropped())
        Draw();
    return PumpResult::Continue;
}

} // namespace velmora
