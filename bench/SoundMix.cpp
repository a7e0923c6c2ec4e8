// Sound costs: 16 streamed Ogg Vorbis voices played and mixed for 10 s of audio (each engine frame updates the
// players and the output takes 1/60 s), beside the decoding alone of the same audio; and one file decoded through
// CVorbis (our file layer and callbacks) beside libvorbisfile reading it by itself.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "file/File.h"
#include "platform/AudioFormat.h"
#include "sound/Mixer.h"
#include "sound/SoundPlayer.h"
#include "sound/Vorbis.h"
#include "sound/VorbisWriter.h"

using namespace velmora;

namespace {

// Count of players mixed at once; DecodeOnly also opens and decodes this many copies, so both
// benchmarks decode the same amount of audio per iteration.
constexpr int kVoices = 16;
constexpr int kSeconds = 10;
// 10 s at 60 engine frames a second gives 600 engine frames, each followed by one mixer render.
constexpr int kEngineFrames = kSeconds * 60;

// Ten seconds of music-like stereo sound (chords with a little noise), encoded once per rate and channel count.
std::string MusicFile(int rate, int channels) {
    // The name is keyed by rate and channel count, for example velmora-bench-44100-2.ogg. An
    // existing file is returned as it is, so the encode runs only when the file is absent.
    const auto path = std::filesystem::temp_directory_path() /
                      ("velmora-bench-" + std::to_string(rate) + "-" + std::to_string(channels) + ".ogg");
    if (std::filesystem::exists(path))
        return path.string();
    // Interleaved samples: 44100 * 10 * 2 = 882000 for stereo, 22050 * 10 = 220500 for mono.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(rate * kSeconds * channels));
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // i / channels is an integer division, so both samples of a stereo frame share the same
        // time t.
        const double t = double(i / channels) / rate;
        // Linear congruential step in unsigned 32-bit arithmetic, which wraps, so the noise and
        // the encoded file come out the same on every run.
        noise = noise * 1664525u + 1013904223u;
        // The peaks add up to at most 0.2 + 0.15 + 0.1 + 0.02 = 0.47, so value * 32767 stays
        // inside int16. The second tone is multiplied by 1 + channel, which puts 554 Hz on the
        // right channel so the two channels differ. The noise term maps noise >> 16 (0..65535)
        // onto [-1, 1).
        const double value = 0.2 * std::sin(2 * M_PI * 220 * t) +
                             0.15 * std::sin(2 * M_PI * 277 * t * (1 + i % channels)) +
                             0.1 * std::sin(2 * M_PI * 330 * t) + 0.02 * (double(noise >> 16) / 32768.0 - 1.0);
        samples[i] = static_cast<std::int16_t>(value * 32767);
    }
    CVorbisSettings settings;
    settings.rate = rate;
    settings.channels = channels;
    settings.quality = 0.4f;
    std::vector<std::uint8_t> bytes;
    // A nonzero result is a failure. The empty path then makes OpenVorbis fail, and both
    // benchmarks stop with an error.
    if (EncodeVorbis(samples, settings, bytes))
        return {};
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

// Returns null when either open fails (nonzero means failure); otherwise the CVorbis holds the
// shared CFile it reads through.
std::shared_ptr<CVorbis> OpenVorbis(const std::string& path) {
    auto file = std::make_shared<CFile>();
    auto sound = std::make_shared<CVorbis>();
    // || short-circuits, so the Vorbis open is not attempted when the file did not open.
    if (file->Open(path) || sound->Open(file))
        return nullptr;
    return sound;
}

void MixStreamedVoices(benchmark::State& state, int rate, int channels) {
    const std::string path = MusicFile(rate, channels);
    for (auto _ : state) {
        // Building the mixer, the 16 players, the 16 file opens and the output buffer is untimed.
        // Only Play, Update and Render are measured.
        state.PauseTiming();
        auto mixer = std::make_shared<CMixer>();
        std::vector<std::unique_ptr<CSoundPlayer>> players;
        for (int i = 0; i < kVoices; ++i) {
            players.push_back(std::make_unique<CSoundPlayer>(mixer, [] { return 1u; }));
            auto sound = OpenVorbis(path);
            // One voice that fails to open aborts the whole benchmark rather than mixing fewer
            // voices.
            if (!sound || players.back()->Open(sound, false)) {
                state.SkipWithError("cannot open the test sound");
                return;
            }
            players.back()->SetVolume(500);
        }
        // Two int16 values per mix frame, for stereo output, with the count taken for engine frame
        // 0.
        std::vector<std::int16_t> out(MixFramesOfEngineFrame(0) * 2);
        state.ResumeTiming();
        for (auto& player : players)
            (void)player->Play(true);
        // In every engine frame all players update first, and only then does the mixer render that
        // frame's share of output.
        for (int frame = 0; frame < kEngineFrames; ++frame) {
            for (auto& player : players)
                player->Update();
            // The frame count for each render comes from the engine frame's index rather than a
            // fixed size.
            mixer->Render(out.data(), MixFramesOfEngineFrame(std::uint64_t(frame)));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("16 voices x 10 s of audio per iteration");
}

void DecodeOnly(benchmark::State& state, int rate, int channels) {
    const std::string path = MusicFile(rate, channels);
    std::vector<std::uint8_t> buffer(16384);
    for (auto _ : state) {
        // Unlike MixStreamedVoices, the 16 opens here fall inside the timed region.
        for (int i = 0; i < kVoices; ++i) {
            auto sound = OpenVorbis(path);
            if (!sound) {
                state.SkipWithError("cannot open the test sound");
                return;
            }
            // The loop ends at the first read that returns less than a whole buffer, which covers
            // the end of the stream and any error.
            while (sound->Read(buffer.data(), buffer.size()) == std::int64_t(buffer.size()))
                benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetLabel("16 voices x 10 s decoded per iteration");
}

void BM_MixStreamedVorbis16_44100Stereo(benchmark::State& state) {
    MixStreamedVoices(state, 44100, 2);
}
void BM_DecodeOnlyVorbis16_44100Stereo(benchmark::State& state) {
    DecodeOnly(state, 44100, 2);
}
void BM_MixStreamedVorbis16_22050Mono(benchmark::State& state) {
    MixStreamedVoices(state, 22050, 1);
}
void BM_DecodeOnlyVorbis16_22050Mono(benchmark::State& state) {
    DecodeOnly(state, 22050, 1);
}

void BM_VorbisThroughCVorbis(benchmark::State& state) {
    const std::string path = MusicFile(44100, 2);
    std::vector<std::uint8_t> buffer(16384);
    for (auto _ : state) {
        auto sound = OpenVorbis(path);
        // A null sound skips decoding silently. Short reads do not end this loop; only a result of
        // 0 or less does.
        while (sound && sound->Read(buffer.data(), buffer.size()) > 0)
            benchmark::DoNotOptimize(buffer.data());
    }
}

// libvorbisfile opens the path with its own stdio reader, with no CFile or CVorbis in between.
void BM_VorbisFileAlone(benchmark::State& state) {
    const std::string path = MusicFile(44100, 2);
    std::vector<char> buffer(16384);
    for (auto _ : state) {
        OggVorbis_File file;
        if (ov_fopen(path.c_str(), &file) != 0) {
            state.SkipWithError("cannot open the test sound");
            return;
        }
        // ov_read reports the current logical bitstream here; the value is not used.
        int section = 0;
        // Whole buffers, as CVorbis is asked for them.
        for (;;) {
            std::size_t filled = 0;
            long got = 0;
            // ov_read arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. Each call
            // returns at most the space left, so the buffer fills across several calls until it is
            // full or ov_read returns 0 at the end or a negative error.
            while (filled < buffer.size() &&
                   (got = ov_read(&file, buffer.data() + filled, int(buffer.size() - filled), 0, 2, 1, &section)) > 0)
                filled += std::size_t(got);
            benchmark::DoNotOptimize(buffer.data());
            // A full buffer leaves got positive and the loop continues. A final partial buffer is
            // still touched before the loop breaks.
            if (got <= 0)
                break;
        }
        // Releases the decoder and closes the file that ov_fopen opened.
        ov_clear(&file);
    }
}

} // namespace

BENCHMARK(BM_MixStreamedVorbis16_44100Stereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnlyVorbis16_44100Stereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixStreamedVorbis16_22050Mono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnlyVorbis16_22050Mono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VorbisThroughCVorbis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VorbisFileAlone)->Unit(benchmark::kMillisecond);
