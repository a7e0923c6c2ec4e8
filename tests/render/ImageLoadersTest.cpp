// Finding image files by name and choosing the loader.
#include <gtest/gtest.h>

#include <map>

#include "ImageFixtures.h"
#include "file/CharCode.h"
#include "render/ImageLoaders.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "support/ScratchDir.h"

using namespace velmora;

namespace {

// Builds a width by 1 gray surface and encodes it with CPng::Save. Both calls return false on
// success. The tests read back only the width, to tell which file was loaded.
std::vector<std::uint8_t> PngOf(int width) {
    CSurface surface;
    EXPECT_FALSE(surface.Create(width, 1, kFormatGray, false));
    std::vector<std::uint8_t> png;
    EXPECT_FALSE(CPng::Save(surface, png));
    return png;
}

// Makes one row of three components, every byte 100. The width is again the only thing the tests
// check.
std::vector<std::uint8_t> JpegOf(int width) {
    return test::EncodeJpeg(width, 1, 3, std::vector<std::uint8_t>(std::size_t(width) * 3, 100));
}

// An in-memory file store. `opened` records every name the reader is asked for, found or not, so a
// test can check the order in which names were tried.
struct CFiles {
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> opened;

    CImageLoaders::CFileReader Reader() {
        // The lambda captures `this`, so the CFiles must outlive any chain that holds this reader.
        return [this](const std::string& name, CMemory& out) {
            opened.push_back(name);
            const auto found = files.find(name);
            // Returning true reports a missing file, following the convention here that false
            // means success.
            if (found == files.end())
                return true;
            out = CMemory::FromBytes(found->second.data(), found->second.size());
            return false;
        };
    }
};

} // namespace

// A bare name is tried as given, then with each extension in chain order. Trying stops at the
// first file that reads and decodes.
TEST(ImageLoaders, NameWithoutExtensionTriesExtensionsInChainOrder) {
    CFiles files;
    files.files["bg.jpeg"] = JpegOf(3);
    files.files["bg.psd"] = PngOf(5); // never reached
    auto chain = CImageLoaders::MakeDefault(files.Reader());
    CSurface surface;
    ASSERT_FALSE(chain->Load(surface, std::string("bg")));
    EXPECT_EQ(surface.GetWidth(), 3);
    // The list ends at bg.jpeg, so bg.psd is never opened. Width 3 shows the JPEG was the one
    // loaded.
    const std::vector<std::string> expected = {"bg", "bg.png", "bg.PNG", "bg.jpg", "bg.jpeg"};
    EXPECT_EQ(files.opened, expected);
}

// The JPEG bytes stored under a .png name still load. Width 4 and the opaque format show that the
// JPEG decoder took them, so content picks the decoder.
TEST(ImageLoaders, ContentDecidesWhenTheExtensionLies) {
    CFiles files;
    files.files["photo.png"] = JpegOf(4);
    auto chain = CImageLoaders::MakeDefault(files.Reader());
    CSurface surface;
    ASSERT_FALSE(chain->Load(surface, std::string("photo.png")));
    EXPECT_EQ(surface.GetWidth(), 4);
    EXPECT_EQ(surface.GetFormat(), kFormatOpaque);
}

TEST(ImageLoaders, MissingOrUndecodableFileFails) {
    CFiles files;
    // Readable bytes that no decoder accepts fail just as a name that matches no file at all does.
    files.files["text.png"] = {'h', 'e', 'l', 'l', 'o'};
    auto chain = CImageLoaders::MakeDefault(files.Reader());
    CSurface surface;
    EXPECT_TRUE(chain->Load(surface, std::string("text.png")));
    EXPECT_TRUE(chain->Load(surface, std::string("nothing")));
}

// Both '/' and '\\' end a path element. A dot before the last separator does not count, a trailing
// dot gives an empty extension, and case is kept.
TEST(ImageLoaders, ExtensionIsTakenFromTheLastPathElementOnly) {
    EXPECT_EQ(CImageLoaders::ExtensionOf("a.b/c"), "");
    EXPECT_EQ(CImageLoaders::ExtensionOf("a.b\\c.PNG"), "PNG");
    EXPECT_EQ(CImageLoaders::ExtensionOf("image."), "");
    EXPECT_EQ(CImageLoaders::ExtensionOf("dir/image.jpeg"), "jpeg");
}

TEST(ImageLoaders, ShiftJisTrailByteIsNoPathSeparator) {
    // The character code is process-wide, so the old value is saved and put back at the end. The
    // EXPECTs in between do not abort, so the restore always runs.
    const int previous = GetProcessCharCode();
    SetProcessCharCode(kCharCodeShiftJis);
    // 0x95 0x5C is one character whose second byte is a backslash.
    EXPECT_EQ(CImageLoaders::ExtensionOf("a.\x95\x5C"), "\x95\x5C");
    // The backslash that follows the double-byte character is a real separator, so only "png" is
    // the extension.
    EXPECT_EQ(CImageLoaders::ExtensionOf("\x95\x5C\\b.png"), "png");
    SetProcessCharCode(previous);
}

// Adding the same shared_ptr twice leaves a single entry.
TEST(ImageLoaders, AddLoaderKeepsOneOfEach) {
    CImageLoaders chain;
    auto png = std::make_shared<CPng>();
    chain.AddLoader(png);
    chain.AddLoader(png);
    EXPECT_EQ(chain.GetLoaders().size(), 1u);
}

// Without a reader, MakeDefault reads real files. "pictures/title" without an extension finds
// title.png in the scratch directory, and a name with no file fails.
TEST(ImageLoaders, DefaultChainReadsThroughTheFileLayer) {
    test::ScratchDir dir;
    const auto png = PngOf(6);
    dir.Write("pictures/title.png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    auto chain = CImageLoaders::MakeDefault();
    CSurface surface;
    ASSERT_FALSE(chain->Load(surface, (dir / "pictures/title").string()));
    EXPECT_EQ(surface.GetWidth(), 6);
    EXPECT_TRUE(chain->Load(surface, (dir / "pictures/missing").string()));
}
