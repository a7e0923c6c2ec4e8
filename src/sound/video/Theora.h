// A video layer's Ogg Theora decoder: a worker decodes one frame ahead of the engine, which only copies finished
// frames into the surface; an optional companion mask video ("name_m.ext") supplies the alpha channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/video/IVideoLayer.h"
#include "sound/video/TheoraDecoder.h"

namespace velmora {

class IVideoReporter;

class CTheora : public IVideoLayer {
public:
    explicit CTheora(IVideoReporter* reporter = nullptr) : m_reporter(reporter) {}
    ~CTheora() override;

    [[nodiscard]] bool Open(std::shared_ptr<ISurface> surface, std::shared_ptr<CFile> file, bool loop) override;
    void Update(std::uint64_t now) override;
    bool IsPlaying() const override { return m_playing; }
    void SetDelayMargin(int milliseconds) override { m_delayMargin = milliseconds; }

    double GetFrameDuration() const { return m_frameDuration; }
    int GetFrameRate() const { return m_frameRate; }
    bool HasMask() const { return m_mask != nullptr; }
    // Number of the frame the surface shows; -1 before the first.
    std::int64_t GetShownFrame() const { return m_shownFrame; }

    // The companion mask's name: "_m" before the extension of the last path element ("dir\a.ogv" -> "dir\a_m.ogv").
    static std::string MaskName(const std::string& name, int charCode);

private:
    // Opens the mask beside the video when there is one that fits; without it the video is opaque.
    void OpenMask(const CFile& file, int width, int height, bool loop);
    void ShowNewFrame();
    void Stop();
    void ReportProblems();
    void Report(const char* message);

    IVideoReporter* m_reporter;
    std::shared_ptr<ISurface> m_surface;
    std::string m_name;
    std::unique_ptr<CTheoraDecoder> m_decoder;
    std::unique_ptr<CTheoraDecoder> m_mask;
    double m_frameDuration = 0;
    int m_frameRate = 0;
    int m_delayMargin = -1;
    bool m_playing = false;
    bool m_started = false;
    std::uint64_t m_start = 0;
    std::int64_t m_shownFrame = -1;
    std::vector<std::uint8_t> m_frame;
    std::vector<std::uint8_t> m_maskFrame;
    bool m_reportedDamage = false;
    bool m_reportedEnd = false;
};

} // namespace velmora
