// The engine status: what the script machine is doing or waiting for. Every subsystem that enters or tests a wait
// uses these values.
#pragma once

#include <cstdint>

namespace velmora {

enum EStatus : std::int32_t {
    kStatusRunning = 0,
    kStatusClickWait = 1,
    kStatusEffectWait = 2, // a transition the player's input may end
    kStatusStopped = 3,
    kStatusOwnWait = 4, // a wait of a tag's own (timed, sync tween, transition that input does not end)
    kStatusHidden = 5,
    kStatusBacklog = 6,
    kStatusVideo = 7,
    kStatusHttp = 8,
    kStatusDialog = 9,
    kStatusLoading = 13,
    kStatusExit = 14,
};

} // namespace velmora
