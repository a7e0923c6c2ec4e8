// The engine's modes as tags switch and ask them: auto mode, skipping, already-read tracking, hiding the message
// window.
#pragma once

#include <string>
#include <vector>

namespace velmora {

class IEngineModes {
public:
    virtual ~IEngineModes() = default;

    // Command or control skip while allowed, or a debug skip.
    virtual bool IsSkipping() const = 0;
    // The engine fast-forwards to a debug-skip target: tags that only show things then do nothing.
    virtual bool IsDebugSkipping() const = 0;

    // `forced` turns auto mode on even where the script does not allow it.
    virtual void SetAutoMode(bool on, bool forced) = 0;
    // Whether the player may start auto mode; disallowing it ends a running auto mode.
    virtual void AllowAutoMode(bool allowed) = 0;
    // Which role ends auto mode: any key that decides (true) or the stop role only.
    virtual void SetAutoModeStopByClick(bool byClick) = 0;
    // Whether the stop tag ends auto mode.
    virtual void SetAutoModeStopByStop(bool byStop) = 0;
    // Sound channels auto mode waits for before it goes on.
    virtual void SetAutoModeSoundChannels(std::vector<std::string> channels) = 0;

    // Disallowing skipping ends both skips.
    virtual void SetSkipAllowed(bool allowed) = 0;
    // Whether command skip goes on through text not read before.
    virtual void AllowUnreadSkip(bool allowed) = 0;
    virtual void SetAlreadyReadTracking(bool on) = 0;

    // Whether the player may hide the message window, and the layers hidden with it.
    virtual void AllowHide(bool allowed) = 0;
    virtual void SetHideLayers(std::vector<std::string> layers) = 0;
};

} // namespace velmora
