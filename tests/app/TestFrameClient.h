// An engine stand-in for the main-window tests: records what the window asks of it and can spend clock time.
#pragma once

#include "app/FrameClient.h"
#include "app/MainWindow.h"
#include "platform/headless/ManualClock.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace velmora::test {

// Public fields either steer its answers before a run (software up to handled) or record what the
// window asked for, read after it (starts onward).
class CTestFrameClient : public IFrameClient {
public:
    explicit CTestFrameClient(CManualClock& clock) : m_clock(clock) {}

    bool UsesSoftwareRenderer() const override { return software; }
    // The window is kept for ToggleFullScreen, and the result is startFails as it stands.
    [[nodiscard]] bool Start(CMainWindow& window) override {
        m_window = &window;
        ++starts;
        return startFails;
    }
    // stepCost is keyed by the step's count from 1, so stepCost[3] = 50 advances the clock 50 ms
    // during the third step; exitAfterSteps of 0 never asks to exit.
    void Step(std::uint64_t now) override {
        steps.push_back(now);
        if (auto cost = stepCost.find(int(steps.size())); cost != stepCost.end())
            m_clock.Advance(cost->second);
        if (exitAfterSteps > 0 && int(steps.size()) >= exitAfterSteps)
            exited = true;
    }
    // Records how many steps had run before each drawing, e.g. 2 for a drawing after the second
    // step.
    void Draw() override { drawnAt.push_back(int(steps.size())); }
    std::uint32_t IdleWait() override { return idleWait; }
    bool ShouldExit() const override { return exited; }
    bool Skipping() const override { return skipping; }
    void FinalSave() override { ++finalSaves; }
    // Every request is recorded, but only buttons in handled are answered true.
    bool RequestWindowButton(WindowButton button) override {
        requests.push_back(button);
        return handled.count(button) != 0;
    }
    // Passes the toggle on only when not in software mode and after Start has stored a window.
    void ToggleFullScreen() override {
        ++fullScreenToggles;
        if (!software && m_window)
            m_window->ToggleFullScreen();
    }
    void ClientResized(int width, int height) override { resizes.push_back({width, height}); }
    void MouseMoved() override { ++mouseMoves; }
    void WheelNotch(int direction) override { wheel.push_back(direction); }
    void HandleEvent(const CPlatformEvent& event) override { events.push_back(event.type); }

    bool software = false;
    bool startFails = false;
    bool skipping = false;
    bool exited = false;
    int exitAfterSteps = 0;
    std::uint32_t idleWait = 0;            // what IdleWait answers
    std::map<int, std::uint32_t> stepCost; // step number (from 1) → milliseconds the step takes
    std::set<WindowButton> handled;        // buttons the script takes

    int starts = 0;
    int finalSaves = 0;
    int fullScreenToggles = 0;
    int mouseMoves = 0;
    std::vector<std::uint64_t> steps;
    std::vector<int> drawnAt; // step count at each drawing
    std::vector<WindowButton> requests;
    std::vector<CWindowSize> resizes;
    std::vector<int> wheel;
    std::vector<EventType> events;

private:
    // Held by reference, so the clock must outlive this client.
    CManualClock& m_clock;
    CMainWindow* m_window = nullptr;
};

} // namespace velmora::test
