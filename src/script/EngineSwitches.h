// The engine switches that tags and keys change (auto mode, skipping, hiding, the right-click subroutine, avoid),
// kept by the engine object, which changes them through named operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct CEngineSwitches {
    bool autoMode = false;
    bool autoModeAllowed = false;
    bool autoStopByClick = true;
    bool autoStopByStop = true;
    std::vector<std::string> autoModeChannels;

    bool commandSkip = false;
    bool controlSkip = false;
    bool skipAllowed = true;
    bool skipUnreadAllowed = false;
    bool alreadyReadTracking = true;

    bool hideAllowed = false;
    std::vector<std::string> hideLayers;
    bool backlogAllowed = false;

    bool rclickAllowed = false;
    std::string rclickFile = "rclick.iet";
    bool insideRclick = false;
    std::int32_t rclickDepth = 0;

    // Requests of `exec`, served at the next waiting poll.
    bool rclickRequest = false;
    bool hideRequest = false;
    bool backlogRequest = false;

    std::string avoidFile;
    std::int32_t avoidWindowButton = 0;
    bool avoidShown = false;

    std::int32_t autosaveMode = 0;
};

} // namespace velmora
