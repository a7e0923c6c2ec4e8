// The demo game's pictures are the generator's output: drawing them again gives the committed pixels.
#include "render/ImageLoaders.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora::test {
namespace {

// True on failure.
bool LoadImage(const std::filesystem::path& path, CSurface& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be read gives no bytes, and that counts as a failure before the loader is
    // asked.
    return bytes.empty() || CImageLoaders::MakeDefault()->Load(out, bytes);
}

TEST(DemoArt, CommittedPicturesMatchTheGenerator) {
    ScratchDir dir;
    // The generator writes into a fresh scratch folder, with stderr merged into the captured
    // output; any non-zero exit stops the test.
    const std::string command = Quote(BinaryRoot() / "velmora-demo-art") + " " + Quote(dir.Path()) + " 2>&1";
    ASSERT_EQ(RunShellCommand(command).status, 0);
    int compared = 0;
    // Each file the generator wrote is looked up at the same relative path under games/demo.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (!entry.is_regular_file())
            continue;
        const auto relative = std::filesystem::relative(entry.path(), dir.Path());
        SCOPED_TRACE(relative.string());
        CSurface drawn, committed;
        ASSERT_FALSE(LoadImage(entry.path(), drawn));
        ASSERT_FALSE(LoadImage(SourceRoot() / "games" / "demo" / relative, committed));
        ASSERT_EQ(drawn.GetWidth(), committed.GetWidth());
        ASSERT_EQ(drawn.GetHeight(), committed.GetHeight());
        ASSERT_EQ(drawn.GetFormat(), committed.GetFormat());
        // Each row's GetPitch bytes are compared, and a failure names the first row that differs.
        for (int y = 0; y < drawn.GetHeight(); ++y)
            ASSERT_EQ(std::memcmp(drawn.GetLine(y), committed.GetLine(y), std::size_t(drawn.GetPitch())), 0)
                << "row " << y;
        ++compared;
    }
    // With no generated files the loop would pass without checking anything, so at least eleven
    // comparisons are required.
    EXPECT_GT(compared, 10);
}

} // namespace
} // namespace velmora::test
