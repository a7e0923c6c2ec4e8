// A top-level SDL window.
#pragma once

#include "platform/PlatformWindow.h"
#include "platform/sdl2/SdlPresenter.h"

#include <memory>

struct SDL_Window;

namespace velmora {

class CSdlEventSource;

class CSdlWindow : public IPlatformWindow {
public:
    CSdlWindow(SDL_Window* window, CSdlEventSource& events);
    ~CSdlWindow() override;
    CSdlWindow(const CSdlWindow&) = delete;
    CSdlWindow& operator=(const CSdlWindow&) = delete;

    void Show() override;
    void Hide() override;
    void SetTitle(const std::string& title) override;
    std::string Title() const override;
    void SetStyle(const CWindowStyle& style) override;
    CWindowStyle Style() const override;

    void SetClientSize(int width, int height) override;
    CWindowSize ClientSize() const override;
    void SetPosition(int x, int y) override;
    CWindowPosition Position() const override;

    void SetFullScreen(bool fullScreen) override;
    bool IsFullScreen() const override;
    void Minimize() override;
    void Maximize() override;
    void Restore() override;
    bool IsMinimized() const override;
    bool IsMaximized() const override;
    bool IsVisible() const override;

    std::optional<CPlatformEvent> PollEvent() override;
    [[nodiscard]] bool WaitEvent(std::uint32_t milliseconds) override;
    bool PostEvent(const CPlatformEvent& event) override;
    void SetTextInput(bool enabled) override;
    void SetTextInputRect(int x, int y, int width, int height) override;

    IFramePresenter& Presenter() override { return *m_presenter; }
    std::unique_ptr<IGlContext> CreateGlContext(std::string& outError) override;
    SDL_Window* Handle() const { return m_window; }

private:
    SDL_Window* m_window;
    CSdlEventSource& m_events;
    std::unique_ptr<CSdlPresenter> m_presenter; // released before the window it draws into
    bool m_maximisable = false;
    CWindowSize m_windowedSize;         // before full screen
    CWindowPosition m_windowedPosition; // before full screen
};

} // namespace velmora
