// A video layer's decoder for .mja files: "MJA", a flags byte, frames per second, then one JPEG colour image per
// frame, each optionally followed by a JPEG whose luminance is the frame's alpha. Decodes on the engine thread,
// one frame per shown frame; only the index stays in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/Jpg.h"
#include "sound/video/IVideoLayer.h"

namespace velmora {

class IVideoReporter;

class CMja : public IVideoLayer {
public:
    static constexpr std::uint8_t kFlagAlpha = 1;

    struct CFrameEntry {
        std::int64_t colourOffset = 0;
        std::uint32_t colourSize = 0;
        std::uint32_t alphaSize = 0;
    };

    explicit CMja(IVideoReporter* reporter = nullptr) : m_reporter(reporter) {}

    // Fails unless the file starts with "MJA", has a frame rate above 0 and at least one whole frame record whose
    // images decode. A record cut short by the end of the file ends the index (and is reported).
    [[nodiscard]] bool Open(std::shared_ptr<ISurface> surface, std::shared_ptr<CFile> file, bool loop) override;
    void Update(std::uint64_t now) override;
    bool IsPlaying() const override { return m_frameDuration != 0; }
    void SetDelayMargin(int) override {}

    const std::vector<CFrameEntry>& GetIndex() const { return m_index; }
    bool HasAlpha() const { return (m_flags & kFlagAlpha) != 0; }
    double GetFrameDuration() const { return m_frameDuration; }
    // Index of the frame the surface shows; -1 before the first.
    int GetShownFrame() const { return m_shownFrame; }

private:
    // True when the index could not be read at all; a damaged tail only shortens it.
    [[nodiscard]] bool BuildIndex();
    [[nodiscard]] bool ReadAt(std::int64_t offset, void* out, std::size_t size);
    // Decodes frame k into the surface; true on failure (reported once per video).
    bool ShowFrame(int k);
    void Report(const char* message);

    IVideoReporter* m_reporter;
    std::shared_ptr<ISurface> m_surface;
    std::shared_ptr<CFile> m_file;
    std::string m_name;
    bool m_loop = false;
    std::uint8_t m_flags = 0;
    std::vector<CFrameEntry> m_index;
    std::vector<std::uint8_t> m_colour;
    std::vector<std::uint8_t> m_alpha;
    double m_frameDuration = 0; // 0 once a video that does not loop has ended
    bool m_started = false;
    std::uint64_t m_start = 0;
    int m_shownFrame = -1;
    bool m_reportedBadFrame = false;
    CJpg m_jpeg;
};

} // namespace velmora
