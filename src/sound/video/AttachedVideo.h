// A layer video as its layer-tree node sees it: the decoder, advanced to the engine clock whenever the node is
// drawn, and the place its bad-data reports name (the video tag that made it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "display/VelmoraLayer.h"
#include "sound/video/VideoBlockReporter.h"

namespace velmora {

class IVideoLayer;

class CAttachedVideo : public IAttachedVideo {
public:
    using CClock = std::function<std::uint64_t()>;

    CAttachedVideo(IScriptReport& report, CScriptBlock block, CClock clock);
    ~CAttachedVideo() override;
    CAttachedVideo(const CAttachedVideo&) = delete;
    CAttachedVideo& operator=(const CAttachedVideo&) = delete;

    // Where the decoder is to report; it must be made with this before it is handed over.
    IVideoReporter* Reporter() { return &m_reporter; }
    void SetDecoder(std::unique_ptr<IVideoLayer> decoder);

    bool IsPlaying() const override;
    void Advance() override;

private:
    CVideoBlockReporter m_reporter;
    CClock m_clock;
    // Both pages of a node may be drawn in one frame; the video moves once per engine time.
    std::uint64_t m_advancedAt = 0;
    bool m_advanced = false;
    // Last, so it goes first: it reports until it has stopped.
    std::unique_ptr<IVideoLayer> m_decoder;
};

} // namespace velmora
