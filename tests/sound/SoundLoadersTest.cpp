// Opening sounds by name: the order names and loaders are tried in, content sniffing, archives.
#include "SoundFixtures.h"

#include "file/PackFixture.h"
#include "sound/SoundLoaders.h"
#include "sound/Vorbis.h"
#include "sound/VorbisLoader.h"
#include "sound/Wave.h"
#include "sound/WaveLoader.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// A 400-frame, 8000 Hz mono tone as 16-bit bytes. Tests wrap it in WAVE or Ogg and compare what
// the loaded sound delivers against it.
const std::string kPcm = Bytes(Tone(400, 1, 8000, 300));

class SoundLoaders : public PackFixture {
protected:
    std::shared_ptr<CRecordingFileFactory> m_files = std::make_shared<CRecordingFileFactory>();
    // Declared after m_files, so that member is already built when MakeDefault receives it. The
    // chain then opens through the recording factory, which is how the tests see the order of
    // tried names.
    std::shared_ptr<CSoundLoaders> m_chain = CSoundLoaders::MakeDefault(m_files);
};

TEST_F(SoundLoaders, NameWithoutExtensionTriesEachLoadersExtensionsInOrder) {
    m_dir.Write("se/door.wav", MakeWave(1, 8000, 16, kPcm));
    std::shared_ptr<ISound> sound;
    ASSERT_FALSE(m_chain->Load(sound, "se/door"));
    ASSERT_TRUE(sound);
    EXPECT_TRUE(dynamic_cast<CWave*>(sound.get()));
    // The exact name comes first, then the Vorbis loader's two extensions, then the wave loader's.
    // Nothing after "se/door.wav" is tried once it succeeds.
    const std::vector<std::string> expected = {"se/door", "se/door.ogg", "se/door.OGG", "se/door.wav"};
    EXPECT_EQ(m_files->opened, expected);
    EXPECT_TRUE(SamePcm(ReadPcm(*sound), kPcm));
}

// The bytes choose the decoder: Ogg data named .wav still becomes a CVorbis, and WAVE data named
// .ogg does not. The rate read back shows each one was decoded.
TEST_F(SoundLoaders, ContentDecidesWhenTheExtensionIsUnknownOrLies) {
    const std::string ogg = MakeOgg(Samples(kPcm), 8000, 1);
    ASSERT_FALSE(ogg.empty());
    const struct {
        const char* name;
        std::string bytes;
        bool vorbis;
    } cases[] = {
        {"mixed.Ogg", ogg, true},
        {"vorbis.wav", ogg, true},
        {"wave.ogg", MakeWave(1, 8000, 16, kPcm), false},
        {"noext", MakeWave(1, 8000, 16, kPcm), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_dir.Write(c.name, c.bytes);
        std::shared_ptr<ISound> sound;
        ASSERT_FALSE(m_chain->Load(sound, c.name));
        EXPECT_EQ(dynamic_cast<CVorbis*>(sound.get()) != nullptr, c.vorbis);
        EXPECT_EQ(sound->GetSamplesPerSec(), 8000);
    }
}

TEST_F(SoundLoaders, WhatNoLoaderAcceptsFails) {
    m_dir.Write("text.wav", "hello, not a sound");
    m_dir.Write("text", "hello");
    for (const char* name : {"text.wav", "text", "missing", "missing.ogg", ""}) {
        SCOPED_TRACE(name);
        std::shared_ptr<ISound> sound;
        EXPECT_TRUE(m_chain->Load(sound, name));
        EXPECT_FALSE(sound);
    }
}

// An exact name that opens but decodes as nothing does not end the search. The 8-bit result shows
// the .wav file was the one loaded.
TEST_F(SoundLoaders, ExactNameThatFailsFallsBackToAppendedExtensions) {
    // "voice" exists but is no sound; "voice.wav" is.
    m_dir.Write("voice", "garbage");
    m_dir.Write("voice.wav", MakeWave(1, 8000, 8, std::string(10, '\x80')));
    std::shared_ptr<ISound> sound;
    ASSERT_FALSE(m_chain->Load(sound, "voice"));
    EXPECT_EQ(sound->GetBitsPerSample(), 8);
}

// AddLoader returns false on success, so adding the same loader twice keeps one copy, and a null
// loader is refused. The chain's GetExtensions empties the vector it is given, dropping "stale".
TEST_F(SoundLoaders, ChainKeepsOneOfEachLoaderAndRefusesNone) {
    CSoundLoaders chain(m_files);
    auto wave = std::make_shared<CWaveLoader>();
    EXPECT_FALSE(chain.AddLoader(wave));
    EXPECT_FALSE(chain.AddLoader(wave));
    EXPECT_TRUE(chain.AddLoader(nullptr));
    EXPECT_EQ(chain.GetLoaders().size(), 1u);
    std::vector<std::string> extensions{"stale"};
    chain.GetExtensions(extensions);
    EXPECT_TRUE(extensions.empty());
    CVorbisLoader().GetExtensions(extensions);
    EXPECT_EQ(extensions, (std::vector<std::string>{"ogg", "OGG"}));
}

// Archive entries use backslashes, yet forward-slash names find them, and theme_a picks up theme_b
// as its loop part. Reading runs through both parts, and a Rewind after that replays only the loop
// part.
TEST_F(SoundLoaders, SoundsAndTheirLoopPartsPlayFromAnArchive) {
    const std::string intro = Bytes(Tone(300, 1, 8000, 300));
    const std::string loop = Bytes(Tone(500, 1, 8000, 500));
    WriteArchive("root.pfs", {{"bgm\\theme_a.ogg", MakeOgg(Samples(intro), 8000, 1)},
                              {"bgm\\theme_b.ogg", MakeOgg(Samples(loop), 8000, 1)},
                              {"se\\click.wav", MakeWave(1, 8000, 16, kPcm)}});
    CPackFile::SetMainArchivePath("root.pfs");
    auto chain = CSoundLoaders::MakeDefault();
    std::shared_ptr<ISound> music, click;
    ASSERT_FALSE(chain->Load(music, "bgm/theme_a"));
    ASSERT_FALSE(chain->Load(click, "se\\click.wav"));
    EXPECT_TRUE(SamePcm(ReadPcm(*click), kPcm));
    EXPECT_EQ(music->GetLength(), intro.size());
    EXPECT_EQ(music->GetLoopPartLength(), loop.size());
    EXPECT_EQ(ReadPcm(*music).size(), intro.size() + loop.size());
    music->Rewind();
    EXPECT_EQ(ReadPcm(*music).size(), loop.size());
}

} // namespace
} // namespace velmora::test
