// A window of the headless backend: keeps the state a real window would have and a queue of injected events.
#pragma once

#include "platform/PlatformWindow.h"
#include "platform/headless/HeadlessPresenter.h"

#include <deque>

namespace velmora {

class CHeadlessPlatform;

// Requests change the state at once and queue the events a window system would send back, as SDL does.
class CHeadlessWindow : public IPlatformWindow {
public:
    CHeadlessWindow(CHeadlessPlatform& platform, const CWindowDesc& desc);
    ~CHeadlessWindow() override;
    CHeadlessWindow(const CHeadlessWindow&) = delete;
    CHeadlessWindow& operator=(const CHeadlessWindow&) = delete;

    void Show() override { m_visible = true; }
    void Hide() override { m_visible = false; }
    void SetTitle(const std::string& title) override { m_title = title; }
    std::string Title() const override { return m_title; }
    void SetStyle(const CWindowStyle& style) override { m_style = style; }
    CWindowStyle Style() const override { return m_style; }

    void SetClientSize(int width, int height) override;
    CWindowSize ClientSize() const override { return m_size; }
    void SetPosition(int x, int y) override;
    CWindowPosition Position() const override { return m_position; }

    void SetFullScreen(bool fullScreen) override;
    bool IsFullScreen() const override { return m_fullScreen; }
    void Minimize() override;
    void Maximize() override;
    void Restore() override;
    bool IsMinimized() const override { return m_minimized; }
    bool IsMaximized() const override { return m_maximized; }
    bool IsVisible() const override { return m_visible; }

    std::optional<CPlatformEvent> PollEvent() override;
    // Nothing can arrive while it sleeps (events are injected between frames), so it sleeps the whole time on the
    // platform clock unless an event already waits.
    [[nodiscard]] bool WaitEvent(std::uint32_t milliseconds) override;
    bool PostEvent(const CPlatformEvent& event) override {
        Inject(event);
        return false;
    }
    void SetTextInput(bool enabled) override { m_textInput = enabled; }
    bool TextInputEnabled() const { return m_textInput; }

    IFramePresenter& Presenter() override { return m_presenter; }
    CHeadlessPresenter& HeadlessPresenter() { return m_presenter; }

    // An event from the user or the window system: its effect on the window state applies at once
    // (a resize sets the size, a move the position, minimise and restore their flags), then it is queued.
    void Inject(const CPlatformEvent& event);
    std::size_t PendingEvents() const { return m_events.size(); }

private:
    void Queue(const CPlatformEvent& event) { m_events.push_back(event); }
    void ApplySize(int width, int height);

    CHeadlessPlatform& m_platform;
    std::string m_title;
    CWindowStyle m_style;
    CWindowSize m_size;
    CWindowPosition m_position;
    CWindowSize m_savedSize;         // before full screen or maximise
    CWindowPosition m_savedPosition; // before full screen or maximise
    bool m_visible = false;
    bool m_fullScreen = false;
    bool m_minimized = false;
    bool m_maximized = false;
    bool m_textInput = false;
    std::deque<CPlatformEvent> m_events;
    CHeadlessPresenter m_presenter;
};

} // namespace velmora
