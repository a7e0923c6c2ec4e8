// The frame pump loop.
#include "app/GameApplication.h"

namespace velmora {

int CGameApplication::Run() {
    while (RunOnce() == PumpResult::Continue) {
    }
    return 0;
}

PumpResult CGameApplication::RunOnce() {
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
