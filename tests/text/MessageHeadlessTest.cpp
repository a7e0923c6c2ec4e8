// Message text in a headless run of the velmora executable: printed text reaches the frame written as PNG.
#include <gtest/gtest.h>

#include <span>

#include "FontTestSupport.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"

namespace velmora::test {
namespace {

// Pixels of the frame whose green channel is bright, in a band of rows.
int BrightPixels(CSurface& frame, int top, int bottom) {
    int count = 0;
    frame.Lock();
    for (int y = top; y < bottom && y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x)
            count += frame.GetLine(y)[std::size_t(x) * std::size_t(frame.GetBytesPerPixel()) + 1] > 200 ? 1 : 0;
    frame.Unlock();
    return count;
}

TEST(MessageHeadless, PrintedTextIsInTheHeadlessScreenshot) {
    if (InstalledFontFile("IPAGothic").empty())
        GTEST_SKIP() << "IPAGothic is not installed";
    ScratchDir dir;
    dir.Write("system.ini", "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nCHARSET=UTF-8\n");
    dir.Write("main.iet", "[fontdefault face=IPAGothic size=24 color=0xFFFFFF][chgmsg id=m]"
                          "[font left=8 top=60]■■■@\n");
    const auto shot = dir / "shot.png";
    ASSERT_EQ(
        RunVelmora({dir.Path().string(), "-headless", "-clock", "fixed", "-frames", "5", "-screenshot", shot.string()}),
        0);
    const std::string bytes = ScratchDir::Read(shot);
    CSurface frame;
    CPng png;
    ASSERT_FALSE(png.Load(frame, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    EXPECT_GT(BrightPixels(frame, 60, 100), 500);
    EXPECT_EQ(BrightPixels(frame, 0, 60), 0);
}

} // namespace
} // namespace velmora::test
