// The main window on the SDL2 backend under a real X display (Xvfb in CI); skipped when no display is set.
#include "app/MainWindow.h"
#include "app/WindowStyle.h"
#include "file/DynamicVariables.h"
#include "platform/PlatformFactory.h"
#include "platform/SystemLibraryLeaks.h"
#include "platform/sdl2/SdlPlatform.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Draws a grey frame every frame and ends after a few.
class CPresentingClient : public IFrameClient {
public:
    bool UsesSoftwareRenderer() const override { return false; }
    [[nodiscard]] bool Start(CMainWindow& window) override {
        m_window = &window;
        window.SetTitle("Velmora test");
        // Making the renderer can take most of a second; done here, it does not throw the first frames late.
        Draw();
        return false;
    }
    void Step(std::uint64_t now) override {
        times.push_back(now);
        if (times.size() == 10) {
            title = m_window->Handle()->Title();
            client = m_window->Handle()->ClientSize();
        }
    }
    void Draw() override {
        std::vector<std::uint8_t> pixels(800 * 600 * 4, 0x40);
        if (m_window->Presenter()->Present({pixels.data(), 800, 600, 800 * 4}, PresentScale::KeepAspect))
            ++presentFailures;
    }
    bool ShouldExit() const override { return times.size() >= 10; }
    bool Skipping() const override { return false; }
    void FinalSave() override { ++finalSaves; }
    bool RequestWindowButton(WindowButton) override { return false; }
    void ToggleFullScreen() override { m_window->ToggleFullScreen(); }
    void ClientResized(int, int) override {}
    void MouseMoved() override {}
    void WheelNotch(int) override {}
    void HandleEvent(const CPlatformEvent&) override {}

    std::vector<std::uint64_t> times;
    std::string title;
    CWindowSize client;
    int presentFailures = 0;
    int finalSaves = 0;

private:
    CMainWindow* m_window = nullptr;
};

TEST(WindowSdl, MainWindowRunsPacedFramesAndEndsCleanly) {
    if (!DisplayConfigured())
        GTEST_SKIP() << "no display (DISPLAY / WAYLAND_DISPLAY unset)";
    test::CSystemLibraryLeaks systemLeaks;
    std::string error;
    auto platform = CSdlPlatform::Create(error);
    ASSERT_NE(platform, nullptr) << error;
    auto client = std::make_shared<CPresentingClient>();
    {
        CMainWindow window(*platform, [client](CMainWindow&) { return client; });
        ASSERT_FALSE(
            window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleFixedWindow, kShowNormal));
        EXPECT_EQ(window.Run(), 0);
    }
    ASSERT_EQ(client->times.size(), 10u);
    EXPECT_EQ(client->title, "Velmora test");
    EXPECT_EQ(client->client, (CWindowSize{800, 600}));
    EXPECT_EQ(client->presentFailures, 0);
    EXPECT_EQ(client->finalSaves, 0);
    // Nine frame periods at 60 per second, with room for a loaded machine.
    const std::uint64_t span = client->times.back() - client->times.front();
    EXPECT_GE(span, 140u);
    EXPECT_LT(span, 1000u);
    CDynamicVariables::Release();
}

} // namespace
} // namespace velmora
