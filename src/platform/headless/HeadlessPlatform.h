// The headless backend: every service without a device, deterministic for tests and for runs without a display.
#pragma once

#include "platform/Platform.h"
#include "platform/headless/HeadlessAudioOutput.h"
#include "platform/headless/HeadlessClipboard.h"
#include "platform/headless/HeadlessCursor.h"
#include "platform/headless/HeadlessLibraryLoader.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessUrlOpener.h"
#include "platform/headless/ManualClock.h"
#include "platform/headless/SteadyClock.h"

#include <memory>

namespace velmora {

class CHeadlessWindow;

// Windows created here must be destroyed before the platform.
class CHeadlessPlatform : public IPlatform {
public:
    // The frame a decorated window adds by default (a captioned window with a thin sizing border).
    static constexpr CWindowSize kDefaultFrame{16, 39};

    CHeadlessPlatform() = default;
    CHeadlessPlatform(const CHeadlessPlatform&) = delete;
    CHeadlessPlatform& operator=(const CHeadlessPlatform&) = delete;

    const char* Name() const override { return "headless"; }
    bool IsHeadless() const override { return true; }
    CWindowSize DesktopSize() override { return m_desktop; }
    CWindowSize FrameExtra(const CWindowStyle& style) override;
    std::unique_ptr<IPlatformWindow> CreateWindow(const CWindowDesc& desc, std::string& outError) override;

    IMessageBox& MessageBox() override { return m_messageBox; }
    IClipboard& Clipboard() override { return m_clipboard; }
    ICursor& Cursor() override { return m_cursor; }
    IUrlOpener& UrlOpener() override { return m_urlOpener; }
    IClock& Clock() override { return m_steadyClock ? static_cast<IClock&>(*m_steadyClock) : m_clock; }
    IDynamicLibraryLoader& Libraries() override { return m_libraries; }
    IAudioOutput& AudioOutput() override { return m_audio; }

    // Real time instead of the manual clock (which tests and fixed-clock runs use): frames are paced as in a window.
    void UseSteadyClock() { m_steadyClock = std::make_unique<CSteadyClock>(); }

    // Test controls.
    void SetDesktopSize(CWindowSize size) { m_desktop = size; }
    void SetDecoratedFrame(CWindowSize frame) { m_frame = frame; }
    void FailNextWindow() { m_failNextWindow = true; }
    CHeadlessWindow* Window() const { return m_window; } // the window created last, while it exists
    CHeadlessMessageBox& HeadlessMessageBox() { return m_messageBox; }
    CHeadlessUrlOpener& HeadlessUrlOpener() { return m_urlOpener; }
    CHeadlessCursor& HeadlessCursor() { return m_cursor; }
    CManualClock& ManualClock() { return m_clock; }

    void WindowCreated(CHeadlessWindow* window) { m_window = window; }
    void WindowDestroyed(CHeadlessWindow* window);

private:
    CWindowSize m_desktop{1920, 1080};
    CWindowSize m_frame = kDefaultFrame;
    bool m_failNextWindow = false;
    CHeadlessWindow* m_window = nullptr;
    CHeadlessMessageBox m_messageBox;
    CHeadlessClipboard m_clipboard;
    CHeadlessCursor m_cursor;
    CHeadlessUrlOpener m_urlOpener;
    CManualClock m_clock;
    std::unique_ptr<CSteadyClock> m_steadyClock;
    CHeadlessLibraryLoader m_libraries;
    CHeadlessAudioOutput m_audio;
};

} // namespace velmora
