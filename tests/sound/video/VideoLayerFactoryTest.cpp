// Choosing a layer video's file and decoder, and surviving damaged files: each gives its message, shows what it
// could decode, and never hangs or crashes.
#include <gtest/gtest.h>

#include <cstring>

#include <ogg/ogg.h>

#include "VideoFixtures.h"
#include "sound/video/IVideoLayer.h"
#include "sound/video/Mja.h"
#include "sound/video/Theora.h"
#include "sound/video/VideoLayerFactory.h"
#include "sound/video/VideoMessages.h"

namespace velmora::test {
namespace {

namespace msg = video_messages;

struct COpened {
    // The members are destroyed in reverse order, so `video` goes before `log`, whose address the
    // factory was handed in `Open`.
    std::shared_ptr<CMemoryFileFactory> files = std::make_shared<CMemoryFileFactory>();
    CReporterLog log;
    std::shared_ptr<CSurface> surface = std::make_shared<CSurface>();
    std::unique_ptr<IVideoLayer> video;

    void Open(const std::string& name, bool loop = false) {
        // A fresh factory is made for each call, sharing the file set and given the log's address;
        // the result is null when nothing could be opened, which later checks and `PlayToTheEnd`
        // rely on.
        video = CVideoLayerFactory(files, &log).Open(name, surface, loop);
    }
    // Plays at 60 Hz until the video ends (at most a minute of engine time); the frames it showed.
    int PlayToTheEnd() {
        // `last` starts at -2, which `NumberOfPicture` never returns, so the first update always
        // counts as one change, even when it shows no frame (-1); shown numbers 0, 0, 1, 1 give 2.
        int changes = 0, last = -2;
        // Steps of 16 ms give about 60 Hz; the 60000 cap stops a video that never ends after 3750
        // updates, and a null video returns 0 at once.
        for (std::uint64_t now = 0; video && video->IsPlaying() && now < 60000; now += 16) {
            video->Update(now);
            const int shown = NumberOfPicture(*surface);
            changes += shown != last;
            last = shown;
        }
        return changes;
    }
};

TEST(VideoLayerFactory, TheNameIsTriedAsGivenThenWithMjaThenWithOgv) {
    CClip clip;
    clip.frames = 2;
    const auto mja = MakeMja(clip, 5, false), ogv = MakeTheora(clip);
    struct CCase {
        std::vector<std::string> files;
        std::string name;
        bool theora;
    } cases[] = {
        {{"op.mja", "op.ogv"}, "op", false},
        {{"op.ogv"}, "op", true},
        {{"op.ogv", "op.mja"}, "op.ogv", true},
        {{"op"}, "op", false}, // an .mja under a bare name: the content decides
    };
    for (const CCase& c : cases) {
        COpened opened;
        for (const std::string& file : c.files)
            opened.files->Add(file, file.ends_with(".ogv") ? ogv : mja);
        opened.Open(c.name);
        ASSERT_NE(opened.video, nullptr) << c.name;
        // Which decoder was chosen is judged by the layer's dynamic type.
        EXPECT_EQ(dynamic_cast<CTheora*>(opened.video.get()) != nullptr, c.theora) << c.name;
        EXPECT_TRUE(opened.video->IsPlaying());
        EXPECT_TRUE(opened.log.messages.empty());
    }
}

// Rewrites bytes of the identification header, which has the first page to itself, and mends the page's checksum.
std::vector<std::uint8_t> PatchFirstPage(std::vector<std::uint8_t> ogg, std::size_t at,
                                         const std::vector<std::uint8_t>& bytes) {
    // The page is a view over the vector's own bytes: the header is 27 bytes plus the segment
    // count kept at byte 26, and the body length is the sum of those lacing values.
    ogg_page page;
    page.header = ogg.data();
    page.header_len = 27 + ogg[26];
    page.body = ogg.data() + page.header_len;
    page.body_len = 0;
    for (int i = 0; i < ogg[26]; ++i)
        page.body_len += ogg[27 + i];
    std::copy(bytes.begin(), bytes.end(), page.body + at);
    // The checksum is recomputed over the patched header and body, so only the patched fields
    // differ from a valid page.
    ogg_page_checksum_set(&page);
    return ogg;
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    // Never grows the bytes; a size past the end keeps them whole.
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// Offset of frame k's colour size field in an .mja without alpha.
std::size_t MjaRecord(const std::vector<std::uint8_t>& mja, int k) {
    // Records follow an 8-byte header, each a 4-byte little-endian size and then that many bytes;
    // sizes 100 and 120 put record 2 at 8 + 104 + 124 = 236. The top byte is widened before the
    // shift so values of 0x80 and up do not overflow int.
    std::size_t at = 8;
    for (int i = 0; i < k; ++i)
        at += 4 + (mja[at] | mja[at + 1] << 8 | mja[at + 2] << 16 | std::size_t(mja[at + 3]) << 24);
    return at;
}

TEST(VideoLayerFactory, DamagedFilesAreReportedAndSurvived) {
    CClip clip;
    clip.frames = 10;
    const std::vector<std::uint8_t> mja = MakeMja(clip, 10, false), ogv = MakeTheora(clip);
    std::vector<std::uint8_t> hugeSize = mja, negativeSize = mja, badFrame = mja, badFirst = mja;
    const std::size_t third = MjaRecord(mja, 2);
    // Setting the size's top byte to 0x7F makes it at least 0x7F000000, far beyond the file; 0x80
    // sets the sign bit of a 32-bit size.
    hugeSize[third + 3] = 0x7F;
    negativeSize[third + 3] = 0x80;
    // Overwrites 16 bytes of the fifth frame's data, just past its size field; offset 12 below
    // lies in the first frame's data.
    std::memset(badFrame.data() + MjaRecord(mja, 4) + 4, 0x11, 16);
    std::memset(badFirst.data() + 12, 0, 2);
    std::vector<std::uint8_t> flipped = ogv;
    for (std::size_t i = ogv.size() / 2; i < ogv.size() / 2 + 64; ++i)
        flipped[i] ^= 0x5A;
    // 320 x 320 macroblocks (5120 x 5120 pixels), the picture as large.
    const auto huge = PatchFirstPage(ogv, 10, {1, 64, 1, 64, 0, 20, 0, 0, 20, 0, 0, 0});
    const auto noRate = PatchFirstPage(ogv, 22, {0, 0, 0, 0});
    std::vector<std::uint8_t> noise(5000);
    // Deterministic noise, so every run sees the same bytes.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::uint8_t(i * 131 + (i >> 7));

    struct CCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool opens;
        std::vector<std::string> messages;
        // The least number of picture changes `PlayToTheEnd` must count.
        int framesAtLeast;
    } cases[] = {
        {"mja header only", Cut(mja, 8), false, {msg::kUnsupportedFormat}, 0},
        {"mja cut inside its third frame", Cut(mja, third + 20), true, {msg::kMjaTruncated}, 2},
        {"mja cut inside a size field", Cut(mja, third + 2), true, {msg::kMjaTruncated}, 2},
        {"mja size beyond the file", hugeSize, true, {msg::kMjaTruncated}, 2},
        {"mja negative size", negativeSize, true, {msg::kMjaTruncated}, 2},
        {"mja frame that does not decode", badFrame, true, {msg::kMjaBadFrame}, 9},
        {"mja first frame that does not decode", badFirst, false, {msg::kUnsupportedFormat}, 0},
        {"ogv cut in half", Cut(ogv, ogv.size() / 2), true, {msg::kTheoraTruncated}, 1},
        {"ogv cut inside its headers", Cut(ogv, 200), false, {msg::kUnsupportedFormat}, 0},
        {"ogv with damaged pages", flipped, true, {msg::kTheoraDamaged}, 2},
        {"ogv too large to decode", huge, false, {msg::kTheoraTooLarge, msg::kUnsupportedFormat}, 0},
        {"ogv without a frame rate", noRate, false, {msg::kUnsupportedFormat}, 0},
        {"empty file", {}, false, {msg::kUnsupportedFormat}, 0},
        {"noise", noise, false, {msg::kUnsupportedFormat}, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        COpened opened;
        opened.files->Add("bad", c.bytes);
        opened.Open("bad");
        EXPECT_EQ(opened.video != nullptr, c.opens);
        // Played even when opening failed; a null video just gives 0.
        const int frames = opened.PlayToTheEnd();
        if (c.opens && opened.video) {
            EXPECT_FALSE(opened.video->IsPlaying());
            EXPECT_GE(frames, c.framesAtLeast);
        }
        for (const std::string& message : c.messages)
            EXPECT_TRUE(opened.log.Contains(message)) << ::testing::PrintToString(opened.log.messages);
        // The count must match exactly, so no unlisted message may appear; the too-large case
        // expects both its messages.
        EXPECT_EQ(opened.log.messages.size(), c.messages.size()) << ::testing::PrintToString(opened.log.messages);
    }
}

TEST(VideoLayerFactory, AMissingFileIsReported) {
    COpened opened;
    opened.Open("nothing");
    EXPECT_EQ(opened.video, nullptr);
    ASSERT_EQ(opened.log.messages.size(), 1u);
    // `CReporterLog` stores "<level> <message>", so "1 " is the level the missing file is reported
    // at.
    EXPECT_EQ(opened.log.messages[0], std::string("1 ") + msg::kFileNotFound);
}

} // namespace
} // namespace velmora::test
