// The SDL2 backend against a real X display (Xvfb in CI); skipped when no display is set.
#include "platform/sdl2/SdlPlatform.h"
#include "platform/PlatformFactory.h"
#include "platform/SystemLibraryLeaks.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Each test gets a fresh SDL platform; SetUp skips the test when no display is configured, so
// these tests do nothing on machines without one.
class SdlPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DisplayConfigured())
            GTEST_SKIP() << "no display (DISPLAY / WAYLAND_DISPLAY unset)";
        std::string error;
        m_platform = CSdlPlatform::Create(error);
        ASSERT_NE(m_platform, nullptr) << error;
    }
    // The window is released before the platform that created it, and both go while m_systemLeaks
    // still lives.
    void TearDown() override {
        m_window.reset();
        m_platform.reset();
    }
    // Polls events until the condition holds or about two seconds have passed.
    template <typename Condition> bool WaitFor(Condition condition) {
        // Two hundred rounds with a 10 ms sleep give the two seconds; the condition is checked
        // once more after the last sleep.
        for (int i = 0; i < 200; ++i) {
            // Draining every pending event first lets size and state changes reach the window
            // before the condition looks at them.
            while (m_window->PollEvent()) {
            }
            if (condition())
                return true;
            m_platform->Clock().Sleep(10);
        }
        return condition();
    }

    // Being declared first, it is built before SetUp creates the platform, so allocations made
    // while the platform is created are covered too.
    test::CSystemLibraryLeaks m_systemLeaks; // first member: outlives the platform
    std::unique_ptr<CSdlPlatform> m_platform;
    std::unique_ptr<IPlatformWindow> m_window;
};

TEST_F(SdlPlatformTest, WindowOpensWithTitleAndClientSize) {
    CWindowDesc desc;
    desc.title = "ベルモラ";
    desc.clientSize = {800, 600};
    std::string error;
    m_window = m_platform->CreateWindow(desc, error);
    ASSERT_NE(m_window, nullptr) << error;
    // The title holds non-ASCII UTF-8 and must read back byte for byte.
    EXPECT_EQ(m_window->Title(), "ベルモラ");
    EXPECT_EQ(m_window->ClientSize(), (CWindowSize{800, 600}));
    EXPECT_TRUE(m_window->IsVisible());
    m_window->SetTitle("other");
    EXPECT_EQ(m_window->Title(), "other");
    const CWindowSize desktop = m_platform->DesktopSize();
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(desktop.height, 0);
}

TEST_F(SdlPlatformTest, FullScreenIsDesktopSizedAndReversible) {
    std::string error;
    // The default description must give the 800 x 600 client area that the test expects back after
    // leaving full screen.
    m_window = m_platform->CreateWindow({}, error);
    ASSERT_NE(m_window, nullptr) << error;
    const CWindowSize desktop = m_platform->DesktopSize();
    m_window->SetFullScreen(true);
    EXPECT_TRUE(m_window->IsFullScreen());
    // The window system applies the size change asynchronously, so the size is polled for rather
    // than read once.
    EXPECT_TRUE(WaitFor([&] { return m_window->ClientSize() == desktop; }));
    m_window->SetFullScreen(false);
    EXPECT_FALSE(m_window->IsFullScreen());
    EXPECT_TRUE(WaitFor([&] {
        return m_window->ClientSize() == CWindowSize{800, 600};
    })) << m_window->ClientSize().width
        << "x" << m_window->ClientSize().height;
    // The display mode was never touched.
    EXPECT_EQ(m_platform->DesktopSize(), desktop);
}

// A 400 x 100 frame of one colour in an 800 x 600 window, read back from the window: where it lands for each scale
// and black around it.
TEST_F(SdlPlatformTest, PresentsSoftwareFramesScaledAndLetterboxed) {
    std::string error;
    m_window = m_platform->CreateWindow({}, error);
    ASSERT_NE(m_window, nullptr) << error;
    // Pixels are four bytes in B, G, R, A order, so the expected reads below list blue first.
    std::vector<std::uint8_t> pixels(400 * 100 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0x30;     // B
        pixels[i + 1] = 0x80; // G
        pixels[i + 2] = 0xC0; // R
        pixels[i + 3] = 0xFF;
    }
    // The stride is 400 * 4 = 1600 bytes, with no padding between rows.
    const CFrameView frame{pixels.data(), 400, 100, 400 * 4};
    struct CCase {
        PresentScale scale;
        int insideX, insideY;   // a window pixel the frame covers
        int outsideX, outsideY; // a window pixel left black
    };
    // For None the frame sits unscaled at the top left, so (399, 99) is its last pixel and (400,
    // 50) the first beyond it; KeepAspect doubles it to 800 x 200 and centres it at (600 - 200) /
    // 2 = 200, so y = 250 is inside and y = 180 above; -1 marks Stretch as leaving no pixel
    // uncovered.
    const CCase cases[] = {
        {PresentScale::None, 399, 99, 400, 50},
        {PresentScale::KeepAspect, 10, 250, 10, 180}, // 800 x 200 from y = 200
        {PresentScale::Stretch, 799, 599, -1, -1},    // covers everything
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scale));
        // Present and ReadBack return false on success.
        ASSERT_FALSE(m_window->Presenter().Present(frame, c.scale));
        std::vector<std::uint8_t> shown;
        int width = 0, height = 0;
        ASSERT_FALSE(m_window->Presenter().ReadBack(shown, width, height));
        ASSERT_EQ(width, 800);
        ASSERT_EQ(height, 600);
        const auto pixel = [&](int x, int y) {
            // The read-back buffer is 800 pixels per row at four bytes each, and only the first
            // three bytes are compared.
            const std::uint8_t* p = &shown[(std::size_t(y) * 800 + std::size_t(x)) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        EXPECT_EQ(pixel(c.insideX, c.insideY), (std::vector<int>{0x30, 0x80, 0xC0}));
        if (c.outsideX >= 0) {
            EXPECT_EQ(pixel(c.outsideX, c.outsideY), (std::vector<int>{0, 0, 0}));
        }
    }
    // An empty frame is refused, so Present returns true.
    EXPECT_TRUE(m_window->Presenter().Present({}, PresentScale::Stretch));
}

TEST_F(SdlPlatformTest, ServicesWork) {
    const std::uint64_t before = m_platform->Clock().Milliseconds();
    m_platform->Clock().Sleep(20);
    // One millisecond of slack allows for readings in whole milliseconds.
    EXPECT_GE(m_platform->Clock().Milliseconds(), before + 19);

    std::string error;
    // A system library is loaded by name; a known symbol resolves and an unknown one gives null.
    auto library = m_platform->Libraries().Open("libm.so.6", error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_NE(library->Symbol("cos"), nullptr);
    EXPECT_EQ(library->Symbol("no_such_symbol_here"), nullptr);

    m_window = m_platform->CreateWindow({}, error);
    ASSERT_NE(m_window, nullptr) << error;
    // Clipboard text is set and read back as the same UTF-8 string; false here means the set
    // succeeded.
    EXPECT_FALSE(m_platform->Clipboard().SetText("クリップ"));
    EXPECT_EQ(m_platform->Clipboard().GetText(), "クリップ");
    m_platform->Cursor().SetVisible(false);
    EXPECT_FALSE(m_platform->Cursor().IsVisible());
    m_platform->Cursor().SetVisible(true);
    EXPECT_TRUE(m_platform->Cursor().IsVisible());
}

} // namespace
} // namespace velmora
