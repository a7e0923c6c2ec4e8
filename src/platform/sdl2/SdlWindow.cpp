// SDL window operations.
#include "platform/sdl2/SdlWindow.h"

#include "platform/sdl2/SdlEventSource.h"
#include "platform/sdl2/SdlGlContext.h"

#include <SDL.h>

namespace velmora {

namespace {

// kWindowCentred becomes SDL's centring value; any other coordinate passes through unchanged.
int SdlCoordinate(int value) {
    return value == kWindowCentred ? int(SDL_WINDOWPOS_CENTERED) : value;
}

} // namespace

// Takes the SDL handle and destroys it in the destructor; the presenter draws into the same
// handle. The event source belongs to the platform and must outlive the window.
CSdlWindow::CSdlWindow(SDL_Window* window, CSdlEventSource& events)
    : m_window(window), m_events(events), m_presenter(std::make_unique<CSdlPresenter>(window)) {}

// SDL_DestroyWindow also frees the window surface the presenter draws into, so the presenter is
// gone before this call.
CSdlWindow::~CSdlWindow() {
    m_presenter.reset();
    SDL_DestroyWindow(m_window);
}

std::unique_ptr<IGlContext> CSdlWindow::CreateGlContext(std::string& outError) {
    return CSdlGlContext::Create(m_window, outError);
}

void CSdlWindow::Show() {
    SDL_ShowWindow(m_window);
}

void CSdlWindow::Hide() {
    SDL_HideWindow(m_window);
}

void CSdlWindow::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(m_window, title.c_str());
}

std::string CSdlWindow::Title() const {
    return SDL_GetWindowTitle(m_window);
}

// Borders and resizing live in SDL's window flags. Maximisable has no SDL flag here, so it is only
// stored and reported back by Style.
void CSdlWindow::SetStyle(const CWindowStyle& style) {
    SDL_SetWindowBordered(m_window, style.frameless ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(m_window, style.resizable ? SDL_TRUE : SDL_FALSE);
    m_maximisable = style.maximisable;
}

CWindowStyle CSdlWindow::Style() const {
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    return {(flags & SDL_WINDOW_BORDERLESS) != 0, (flags & SDL_WINDOW_RESIZABLE) != 0, m_maximisable};
}

// Zero or negative sizes are ignored rather than passed to SDL.
void CSdlWindow::SetClientSize(int width, int height) {
    if (width > 0 && height > 0)
        SDL_SetWindowSize(m_window, width, height);
}

CWindowSize CSdlWindow::ClientSize() const {
    CWindowSize size;
    SDL_GetWindowSize(m_window, &size.width, &size.height);
    return size;
}

void CSdlWindow::SetPosition(int x, int y) {
    SDL_SetWindowPosition(m_window, SdlCoordinate(x), SdlCoordinate(y));
}

CWindowPosition CSdlWindow::Position() const {
    CWindowPosition position;
    SDL_GetWindowPosition(m_window, &position.x, &position.y);
    return position;
}

// Asking for the mode already in effect does nothing, so the saved windowed place is never
// overwritten by the full-screen size.
void CSdlWindow::SetFullScreen(bool fullScreen) {
    if (fullScreen == IsFullScreen())
        return;
    if (fullScreen) {
        m_windowedSize = ClientSize();
        m_windowedPosition = Position();
        // Full screen takes the desktop's resolution, with no video-mode change; the windowed size
        // and position are saved first for the way back.
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(m_window, 0);
    // Without a window manager X11 leaves the window at the desktop's size, so the old place is asked for again.
    SDL_SetWindowSize(m_window, m_windowedSize.width, m_windowedSize.height);
    // Saved positions are real coordinates, never kWindowCentred, so they go to SDL without
    // SdlCoordinate.
    SDL_SetWindowPosition(m_window, m_windowedPosition.x, m_windowedPosition.y);
}

// SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so a window in exclusive
// full screen also reads as full screen.
bool CSdlWindow::IsFullScreen() const {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void CSdlWindow::Minimize() {
    SDL_MinimizeWindow(m_window);
}

void CSdlWindow::Maximize() {
    SDL_MaximizeWindow(m_window);
}

void CSdlWindow::Restore() {
    SDL_RestoreWindow(m_window);
}

bool CSdlWindow::IsMinimized() const {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool CSdlWindow::IsMaximized() const {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool CSdlWindow::IsVisible() const {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0;
}

// Game pads start on the first poll after a frame has reached the screen, which keeps their
// start-up out of the time before the first frame.
std::optional<CPlatformEvent> CSdlWindow::PollEvent() {
    if (!m_events.PadsStarted() && m_presenter->HasPresented())
        m_events.StartPads();
    return m_events.Poll();
}

bool CSdlWindow::WaitEvent(std::uint32_t milliseconds) {
    return m_events.Wait(milliseconds);
}

bool CSdlWindow::PostEvent(const CPlatformEvent& event) {
    return m_events.Post(event);
}

// SDL's text input is switched on and off for the whole program, not per window.
void CSdlWindow::SetTextInput(bool enabled) {
    if (enabled)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// The rectangle, in window coordinates, beside which the input method places its candidate list.
void CSdlWindow::SetTextInputRect(int x, int y, int width, int height) {
    SDL_Rect rect{x, y, width, height};
    SDL_SetTextInputRect(&rect);
}

} // namespace velmora
