// The demo game's sounds are the generator's output: generating them again gives the committed WAVE bytes, and
// Vorbis files that decode to the same length and nearly the same samples (encoders may round differently).
#include "SoundFixtures.h"

#include "file/File.h"
#include "sound/SoundLoaders.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace velmora::test {
namespace {

// The whole decoded sound with its format; empty PCM when it does not load.
struct CDecoded {
    std::vector<std::int16_t> pcm;
    int rate = 0, channels = 0;
};

CDecoded Decode(const std::filesystem::path& path) {
    CDecoded out;
    std::shared_ptr<ISound> sound;
    if (CSoundLoaders::MakeDefault(std::make_shared<CFileFactory>())->Load(sound, path.string()))
        return out;
    out.rate = sound->GetSamplesPerSec();
    out.channels = sound->GetChannels();
    out.pcm = Samples(ReadPcm(*sound));
    return out;
}

TEST(DemoSound, CommittedSoundsMatchTheGenerator) {
    ScratchDir dir;
    ASSERT_EQ(RunShellCommand(Quote(BinaryRoot() / "velmora-demo-sound") + " " + Quote(dir.Path()) + " 2>&1").status,
              0);
    int compared = 0;
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (!entry.is_regular_file())
            continue;
        const auto relative = std::filesystem::relative(entry.path(), dir.Path());
        SCOPED_TRACE(relative.string());
        const auto committed = SourceRoot() / "games" / "demo" / relative;
        ASSERT_TRUE(std::filesystem::exists(committed));
        bytes += std::filesystem::file_size(committed);
        ++compared;
        if (relative.extension() == ".wav") {
            EXPECT_EQ(ScratchDir::Read(entry.path()), ScratchDir::Read(committed));
            continue;
        }
        const CDecoded made = Decode(entry.path()), kept = Decode(committed);
        ASSERT_FALSE(kept.pcm.empty());
        EXPECT_EQ(made.rate, kept.rate);
        EXPECT_EQ(made.channels, kept.channels);
        ASSERT_EQ(made.pcm.size(), kept.pcm.size());
        double difference = 0, signal = 0;
        for (std::size_t i = 0; i < kept.pcm.size(); ++i) {
            const double d = double(made.pcm[i]) - kept.pcm[i];
            difference += d * d;
            signal += double(kept.pcm[i]) * kept.pcm[i];
        }
        EXPECT_LE(std::sqrt(difference / signal), 0.02);
    }
    EXPECT_EQ(compared, 5);
    // The demo's sounds stay small.
    EXPECT_LT(bytes, 300u * 1024);
}

} // namespace
} // namespace velmora::test
