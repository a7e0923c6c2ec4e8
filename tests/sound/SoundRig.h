// A sound system driven frame by frame as the engine drives it (tweens, players, volume pass, script, output),
// with sound files in a scratch folder and the mixed samples kept.
#pragma once

#include "SoundFixtures.h"

#include "display/TweenManager.h"
#include "platform/AudioFormat.h"
#include "sound/Mixer.h"
#include "sound/SoundReporter.h"
#include "sound/SoundSystem.h"
#include "support/ScratchDir.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmora::test {

class CSoundRig : public ISoundReporter {
public:
    CSoundRig() : m_system(std::make_shared<CFileFactory>(), m_tweens, [this] { return m_now; }) {}

    // A 44100 Hz stereo WAVE file of constant samples; returns the name to play it by.
    std::string Constant(const std::string& name, std::size_t frames, std::int16_t left, std::int16_t right) {
        return (m_dir.Write(name, MakeWave(2, 44100, 16, test::Constant(frames, left, right)))).string();
    }
    std::string File(const std::string& name, const std::string& bytes) { return m_dir.Write(name, bytes).string(); }

    // One engine frame; `script` runs where the tags would.
    void Frame(const std::function<void()>& script = {}) {
        m_now = static_cast<std::uint32_t>(1 + m_frame * 1000 / 60);
        m_tweens.Tick(m_now);
        m_system.Update();
        m_system.ApplyVolumes(bgmVolume, seVolume, [this](const std::string& id) -> std::optional<int> {
            const auto it = effectGains.find(id);
            return it == effectGains.end() ? std::nullopt : std::optional<int>(it->second);
        });
        if (script)
            script();
        const std::size_t frames = MixFramesOfEngineFrame(m_frame);
        const std::size_t at = samples.size();
        samples.resize(at + frames * 2);
        m_system.Output().Render(samples.data() + at, frames);
        ++m_frame;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    std::int16_t Left(std::size_t frame) const { return samples.at(frame * 2); }
    std::int16_t Right(std::size_t frame) const { return samples.at(frame * 2 + 1); }
    std::size_t FramesMixed() const { return samples.size() / 2; }
    std::uint64_t EngineFrame() const { return m_frame; }

    void Report(const char* message) override { messages.emplace_back(message); }

    CSoundSystem& System() { return m_system; }
    CBgmManager& Bgm() { return m_system.Bgm(); }
    CSeManager& Se() { return m_system.Se(); }

    int bgmVolume = 1000;
    int seVolume = 1000;
    std::map<std::string, int> effectGains;
    std::vector<std::int16_t> samples;
    std::vector<std::string> messages;

private:
    ScratchDir m_dir;
    CTweenManager m_tweens;
    std::uint32_t m_now = 1;
    std::uint64_t m_frame = 0;
    CSoundSystem m_system;
};

// The sample a constant `value` becomes at script volume `volume` (and centre pan).
inline std::int16_t AtVolume(std::int16_t value, int volume) {
    return static_cast<std::int16_t>((value * AttenuationToGain(VolumeToAttenuation(volume))) >> 16);
}

} // namespace velmora::test
