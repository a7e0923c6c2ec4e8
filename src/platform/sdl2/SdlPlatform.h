// The SDL2 backend: windows, events, message boxes, clipboard, cursor, URLs, time and libraries through SDL.
#pragma once

#include "platform/Platform.h"
#include "platform/sdl2/SdlAudioOutput.h"
#include "platform/sdl2/SdlClipboard.h"
#include "platform/sdl2/SdlClock.h"
#include "platform/sdl2/SdlCursor.h"
#include "platform/sdl2/SdlEventSource.h"
#include "platform/sdl2/SdlLibraryLoader.h"
#include "platform/sdl2/SdlMessageBox.h"
#include "platform/sdl2/SdlUrlOpener.h"

namespace velmora {

// SDL's video subsystem lives as long as this object; windows must be destroyed before it.
class CSdlPlatform : public IPlatform {
public:
    // The backend, or null with SDL's reason when no display can be opened.
    static std::unique_ptr<CSdlPlatform> Create(std::string& outError);
    ~CSdlPlatform() override;
    CSdlPlatform(const CSdlPlatform&) = delete;
    CSdlPlatform& operator=(const CSdlPlatform&) = delete;

    const char* Name() const override { return "sdl2"; }
    bool IsHeadless() const override { return false; }
    CWindowSize DesktopSize() override;
    CWindowSize FrameExtra(const CWindowStyle& style) override;
    std::unique_ptr<IPlatformWindow> CreateWindow(const CWindowDesc& desc, std::string& outError) override;

    bool HasTouchDevice() override;
    IMessageBox& MessageBox() override { return m_messageBox; }
    IClipboard& Clipboard() override { return m_clipboard; }
    ICursor& Cursor() override { return m_cursor; }
    IUrlOpener& UrlOpener() override { return m_urlOpener; }
    IClock& Clock() override { return m_clock; }
    IDynamicLibraryLoader& Libraries() override { return m_libraries; }
    IAudioOutput& AudioOutput() override { return *m_audio; }

private:
    CSdlPlatform() = default;

    // The decorations of the last decorated window, as the window manager reported them.
    CWindowSize m_decoratedFrame;
    std::unique_ptr<CSdlEventSource> m_events = std::make_unique<CSdlEventSource>(); // closed before SDL_Quit
    CSdlMessageBox m_messageBox;
    CSdlClipboard m_clipboard;
    CSdlCursor m_cursor;
    CSdlUrlOpener m_urlOpener;
    CSdlClock m_clock;
    CSdlLibraryLoader m_libraries;
    // SDL's audio starts with the first sound, not with the platform. Closed before SDL_Quit.
    std::unique_ptr<CSdlAudioOutput> m_audio = std::make_unique<CSdlAudioOutput>(true);
};

} // namespace velmora
