// The headless backend: window state and events, frames in memory, message boxes, clipboard, cursor, URLs,
// the manual clock and library loading.
#include "platform/headless/HeadlessPlatform.h"
#include "platform/PresentRect.h"
#include "platform/headless/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velmora {
namespace {

// Message box echo is off for every test, so Show writes nothing to standard error unless a test
// turns echo back on.
class HeadlessPlatformTest : public ::testing::Test {
protected:
    HeadlessPlatformTest() { m_platform.HeadlessMessageBox().SetEcho(false); }

    // Expects creation to succeed and reports the error text otherwise; the default description is
    // used when none is given.
    std::unique_ptr<IPlatformWindow> Open(CWindowDesc desc = {}) {
        std::string error;
        auto window = m_platform.CreateWindow(desc, error);
        EXPECT_NE(window, nullptr) << error;
        return window;
    }
    // Pops events until the queue is empty and keeps only their types, in arrival order.
    static std::vector<EventType> Drain(IPlatformWindow& window) {
        std::vector<EventType> types;
        while (auto event = window.PollEvent())
            types.push_back(event->type);
        return types;
    }

    CHeadlessPlatform m_platform;
};

TEST_F(HeadlessPlatformTest, WindowKeepsItsStateAndReportsChanges) {
    CWindowDesc desc;
    desc.title = "t";
    auto window = Open(desc);
    EXPECT_EQ(m_platform.Window(), window.get());
    // The default window, an 800 × 600 client plus a 16 × 39 frame = 816 × 639, is centred on the
    // 1920 × 1080 desktop: x = 1104 / 2 = 552 and y = 441 / 2 = 220 with integer division.
    EXPECT_EQ(window->Position(), (CWindowPosition{(1920 - 816) / 2, (1080 - 639) / 2}));
    EXPECT_TRUE(Drain(*window).empty());

    window->SetClientSize(640, 480);
    window->SetClientSize(640, 480); // no change, no event
    window->SetPosition(5, 6);
    // Setting the same size twice queues only one SizeChanged, and events keep the order of the
    // calls.
    EXPECT_EQ(Drain(*window), (std::vector<EventType>{EventType::SizeChanged, EventType::WindowMoved}));
    EXPECT_EQ(window->ClientSize(), (CWindowSize{640, 480}));

    window->Minimize();
    EXPECT_TRUE(window->IsMinimized());
    window->Restore();
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_EQ(Drain(*window), (std::vector<EventType>{EventType::Minimized, EventType::Restored}));

    window->Maximize();
    EXPECT_TRUE(window->IsMaximized());
    // Maximizing fills the desktop less the 16 × 39 frame; Restore brings back the earlier client
    // size and position.
    EXPECT_EQ(window->ClientSize(), (CWindowSize{1920 - 16, 1080 - 39}));
    window->Restore();
    EXPECT_EQ(window->ClientSize(), (CWindowSize{640, 480}));
    EXPECT_EQ(window->Position(), (CWindowPosition{5, 6}));

    // Destroying the window clears the platform's pointer to it.
    window.reset();
    EXPECT_EQ(m_platform.Window(), nullptr);
}

TEST_F(HeadlessPlatformTest, FullScreenTakesTheDesktopAndGivesItBack) {
    // The desktop size is set before full screen, which then takes exactly that size at 0, 0.
    m_platform.SetDesktopSize({1280, 1024});
    auto window = Open();
    const CWindowPosition placed = window->Position();
    window->SetFullScreen(true);
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(window->ClientSize(), (CWindowSize{1280, 1024}));
    EXPECT_EQ(window->Position(), (CWindowPosition{0, 0}));
    window->SetClientSize(10, 10); // ignored while full screen
    EXPECT_EQ(window->ClientSize(), (CWindowSize{1280, 1024}));
    window->SetFullScreen(false);
    // Leaving full screen restores the default 800 × 600 client and the first placement.
    EXPECT_EQ(window->ClientSize(), (CWindowSize{800, 600}));
    EXPECT_EQ(window->Position(), placed);
}

TEST_F(HeadlessPlatformTest, InjectedEventsChangeStateAndArriveInOrder) {
    auto window = Open();
    auto& headless = *m_platform.Window();
    CPlatformEvent resize;
    resize.type = EventType::WindowResized;
    resize.width = 1000;
    resize.height = 700;
    // Injection changes the window's state at once, before the event is polled.
    headless.Inject(resize);
    CPlatformEvent key;
    key.type = EventType::KeyDown;
    key.scancode = kScancodeReturn;
    key.modifiers = kModAlt;
    headless.Inject(key);
    EXPECT_EQ(window->ClientSize(), (CWindowSize{1000, 700}));
    auto first = window->PollEvent();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, EventType::WindowResized);
    auto second = window->PollEvent();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->scancode, kScancodeReturn);
    EXPECT_TRUE(second->Alt());
    // Events arrive first in, first out, and the queue is empty after both.
    EXPECT_FALSE(window->PollEvent());
}

TEST_F(HeadlessPlatformTest, CreationRefusalsCarryAReason) {
    std::string error;
    CWindowDesc empty;
    empty.clientSize = {0, 600};
    EXPECT_EQ(m_platform.CreateWindow(empty, error), nullptr);
    EXPECT_FALSE(error.empty());
    // The failure applies only to the next creation; the one after it succeeds.
    m_platform.FailNextWindow();
    error.clear();
    EXPECT_EQ(m_platform.CreateWindow({}, error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_NE(m_platform.CreateWindow({}, error), nullptr);
}

TEST_F(HeadlessPlatformTest, FrameExtraDependsOnDecoration) {
    // Each triple of flags gives a different frame size: none for the first, the platform's
    // default for the second, and whatever SetDecoratedFrame set for the third.
    EXPECT_EQ(m_platform.FrameExtra({true, false, false}), (CWindowSize{0, 0}));
    EXPECT_EQ(m_platform.FrameExtra({false, true, true}), CHeadlessPlatform::kDefaultFrame);
    m_platform.SetDecoratedFrame({2, 3});
    EXPECT_EQ(m_platform.FrameExtra({false, false, false}), (CWindowSize{2, 3}));
}

// A 2 × 2 frame: red, green / blue, white, bytes B, G, R, A.
struct CQuadFrame {
    // Pixels are 4 bytes, B, G, R, A, so each 2-pixel row takes 8 bytes, the pitch given in
    // View().
    std::uint8_t bytes[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    CFrameView View() const { return {bytes, 2, 2, 8}; }
};

// ScreenPixel values read as alpha, red, green, blue from high byte to low, so the red source
// pixel (B 0, G 0, R 255, A 255) becomes 0xFFFF0000.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

TEST_F(HeadlessPlatformTest, PresentedFramesAreScaledIntoTheWindowImage) {
    CWindowDesc desc;
    desc.clientSize = {8, 4};
    auto window = Open(desc);
    auto& presenter = m_platform.Window()->HeadlessPresenter();
    const CQuadFrame frame;

    // Stretch maps each source pixel to a 4 × 2 block of the 8 × 4 image: red covers x 0 to 3 and
    // y 0 to 1, green x 4 to 7, and blue and white the lower rows. Present answers false on
    // success.
    ASSERT_FALSE(window->Presenter().Present(frame.View(), PresentScale::Stretch));
    EXPECT_EQ(presenter.ScreenWidth(), 8);
    EXPECT_EQ(presenter.ScreenPixel(0, 0), kRed);
    EXPECT_EQ(presenter.ScreenPixel(3, 1), kRed);
    EXPECT_EQ(presenter.ScreenPixel(4, 0), kGreen);
    EXPECT_EQ(presenter.ScreenPixel(0, 2), kBlue);
    EXPECT_EQ(presenter.ScreenPixel(7, 3), kWhite);

    // KeepAspect scales 2 × 2 to 4 × 4 and centres it at x 2 to 5, leaving columns 0, 1, 6 and 7
    // black.
    ASSERT_FALSE(window->Presenter().Present(frame.View(), PresentScale::KeepAspect));
    EXPECT_EQ(presenter.ScreenPixel(1, 0), kBlack); // bars left and right of a 4 × 4 picture
    EXPECT_EQ(presenter.ScreenPixel(6, 3), kBlack);
    EXPECT_EQ(presenter.ScreenPixel(2, 0), kRed);
    EXPECT_EQ(presenter.ScreenPixel(5, 3), kWhite);

    // None draws the frame at its own 2 × 2 size in the top-left corner and leaves the rest black;
    // each successful Present is counted.
    ASSERT_FALSE(window->Presenter().Present(frame.View(), PresentScale::None));
    EXPECT_EQ(presenter.ScreenPixel(1, 1), kWhite);
    EXPECT_EQ(presenter.ScreenPixel(2, 0), kBlack);
    EXPECT_EQ(presenter.PresentCount(), 3);
}

TEST_F(HeadlessPlatformTest, BadFramesAreRefused) {
    auto window = Open();
    const CQuadFrame frame;
    CFrameView view = frame.View();
    // A pitch of 4 bytes is less than the 8 that a 2-pixel row needs.
    view.pitch = 4; // shorter than a row
    EXPECT_TRUE(window->Presenter().Present(view, PresentScale::Stretch));
    EXPECT_TRUE(window->Presenter().Present({}, PresentScale::Stretch));
    view = frame.View();
    view.width = -2;
    EXPECT_TRUE(window->Presenter().Present(view, PresentScale::Stretch));
    // Refused frames return true and are not counted.
    EXPECT_EQ(m_platform.Window()->HeadlessPresenter().PresentCount(), 0);
}

TEST(PresentRect, PlacesFrameForEachScale) {
    struct CCase {
        int frameWidth, frameHeight, clientWidth, clientHeight;
        PresentScale scale;
        CPresentRect expected;
    };
    // KeepAspect scales 800 × 600 in 1920 × 1080 by 1080 / 600 = 1.8 to 1440 × 1080 and centres it
    // at x = (1920 − 1440) / 2 = 240; in 800 × 1000 the width limits it to 800 × 600 at y = 200. A
    // zero size on either side gives an empty rectangle.
    const CCase cases[] = {
        {800, 600, 1920, 1080, PresentScale::KeepAspect, {240, 0, 1440, 1080}},
        {800, 600, 800, 1000, PresentScale::KeepAspect, {0, 200, 800, 600}},
        {1280, 720, 1280, 720, PresentScale::KeepAspect, {0, 0, 1280, 720}},
        {800, 600, 1920, 1080, PresentScale::Stretch, {0, 0, 1920, 1080}},
        {800, 600, 1920, 1080, PresentScale::None, {0, 0, 800, 600}},
        {800, 600, 0, 1080, PresentScale::KeepAspect, {0, 0, 0, 0}},
        {0, 600, 1920, 1080, PresentScale::Stretch, {0, 0, 0, 0}},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(ComputePresentRect(c.frameWidth, c.frameHeight, c.clientWidth, c.clientHeight, c.scale), c.expected)
            << c.frameWidth << "x" << c.frameHeight << " in " << c.clientWidth << "x" << c.clientHeight;
}

TEST_F(HeadlessPlatformTest, MessageBoxesAreRecordedAndAnswered) {
    IMessageBox& box = m_platform.MessageBox();
    CMessageBoxRequest request;
    request.text = "本文";
    request.caption = "題";
    request.icon = MessageBoxIcon::Question;
    request.buttons = MessageBoxButtons::YesNo;
    // With no queued answer, Show returned the first button of the set: Yes here, Retry below.
    EXPECT_EQ(box.Show(request), MessageBoxAnswer::Yes);
    m_platform.HeadlessMessageBox().QueueAnswer(MessageBoxAnswer::No);
    // A queued answer is used by the next Show only.
    EXPECT_EQ(box.Show(request), MessageBoxAnswer::No);
    request.buttons = MessageBoxButtons::RetryCancel;
    EXPECT_EQ(box.Show(request), MessageBoxAnswer::Retry);
    const auto& shown = m_platform.HeadlessMessageBox().Shown();
    // All three calls are recorded, with text, caption and icon as given.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "本文");
    EXPECT_EQ(shown[0].caption, "題");
    EXPECT_EQ(shown[0].icon, MessageBoxIcon::Question);
}

TEST_F(HeadlessPlatformTest, MessageBoxesGoToStandardError) {
    m_platform.HeadlessMessageBox().SetEcho(true);
    CMessageBoxRequest request;
    request.text = "line one\nline two";
    request.caption = "起動エラー";
    ::testing::internal::CaptureStderr();
    m_platform.MessageBox().Show(request);
    const std::string output = ::testing::internal::GetCapturedStderr();
    // The echo is "caption: text" plus a line end, with the newlines inside the text kept.
    EXPECT_EQ(output, "起動エラー: line one\nline two\n");
}

TEST_F(HeadlessPlatformTest, ClipboardCursorAndUrls) {
    EXPECT_EQ(m_platform.Clipboard().GetText(), "");
    // SetText answers false on success.
    EXPECT_FALSE(m_platform.Clipboard().SetText("コピー"));
    EXPECT_EQ(m_platform.Clipboard().GetText(), "コピー");

    auto window = Open();
    ICursor& cursor = m_platform.Cursor();
    cursor.SetVisible(false);
    EXPECT_FALSE(cursor.IsVisible());
    // Warp queues a MouseMove at the given client coordinates.
    cursor.Warp(*window, 30, 40);
    auto moved = window->PollEvent();
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->type, EventType::MouseMove);
    EXPECT_EQ(moved->x, 30);
    EXPECT_EQ(moved->y, 40);

    ::testing::internal::CaptureStderr();
    // Open answers false on success and records the URL; standard error is captured to keep
    // whatever it prints out of the test output.
    EXPECT_FALSE(m_platform.UrlOpener().Open("https://example.com/"));
    ::testing::internal::GetCapturedStderr();
    // An empty URL is refused and not recorded.
    EXPECT_TRUE(m_platform.UrlOpener().Open(""));
    EXPECT_EQ(m_platform.HeadlessUrlOpener().Opened(), (std::vector<std::string>{"https://example.com/"}));
}

TEST_F(HeadlessPlatformTest, ClockMovesOnlyWhenToldOrSleeping) {
    IClock& clock = m_platform.Clock();
    const std::uint64_t start = clock.Milliseconds();
    EXPECT_EQ(clock.Milliseconds(), start);
    // Sleep moves the clock by its argument and adds to TotalSlept.
    clock.Sleep(15);
    EXPECT_EQ(clock.Milliseconds(), start + 15);
    m_platform.ManualClock().Advance(5);
    EXPECT_EQ(clock.Milliseconds(), start + 20);
    // Advance moved the time 5 more but does not count as sleep, so 20 ms passed while only 15
    // were slept.
    EXPECT_EQ(m_platform.ManualClock().TotalSlept(), 15u);
}

TEST_F(HeadlessPlatformTest, LibrariesOpenResolveAndReportFailures) {
    std::string error;
    // libm is opened by its soname, and Path reports the name as given.
    auto library = m_platform.Libraries().Open("libm.so.6", error);
    ASSERT_NE(library, nullptr) << error;
    using CosFunction = double (*)(double);
    auto cosine = reinterpret_cast<CosFunction>(library->Symbol("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // An unknown symbol gives nullptr.
    EXPECT_EQ(library->Symbol("no_such_symbol_here"), nullptr);
    EXPECT_EQ(library->Path(), "libm.so.6");

    EXPECT_EQ(m_platform.Libraries().Open("/nonexistent/libnothing.so", error), nullptr);
    EXPECT_FALSE(error.empty());
    // An empty name is refused as well.
    EXPECT_EQ(m_platform.Libraries().Open("", error), nullptr);
}

} // namespace
} // namespace velmora
