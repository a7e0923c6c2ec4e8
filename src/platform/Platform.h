// The set of operating-system services one backend provides; the engine reaches the system only through it.
#pragma once

#include "platform/AudioOutput.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/DynamicLibraryLoader.h"
#include "platform/MessageBox.h"
#include "platform/PlatformWindow.h"
#include "platform/UrlOpener.h"
#include "platform/WindowTypes.h"

#include <memory>

namespace velmora {

class IPlatform {
public:
    virtual ~IPlatform() = default;

    virtual const char* Name() const = 0;
    virtual bool IsHeadless() const = 0;

    // Size of the desktop the windows open on, in pixels (its resolution, not its work area).
    virtual CWindowSize DesktopSize() = 0;
    // Outer size minus client size of a window with this style (0 × 0 when the platform cannot tell).
    virtual CWindowSize FrameExtra(const CWindowStyle& style) = 0;
    // A new window, or null with the reason in outError.
    virtual std::unique_ptr<IPlatformWindow> CreateWindow(const CWindowDesc& desc, std::string& outError) = 0;

    // Whether a touch screen is attached.
    virtual bool HasTouchDevice() { return false; }

    virtual IMessageBox& MessageBox() = 0;
    virtual IClipboard& Clipboard() = 0;
    virtual ICursor& Cursor() = 0;
    virtual IUrlOpener& UrlOpener() = 0;
    virtual IClock& Clock() = 0;
    virtual IDynamicLibraryLoader& Libraries() = 0;
    // The one sound output of the process.
    virtual IAudioOutput& AudioOutput() = 0;
};

} // namespace velmora
