// A layer video as its layer-tree node sees it.
#include "sound/video/AttachedVideo.h"

#include "sound/video/IVideoLayer.h"

namespace velmora {

CAttachedVideo::CAttachedVideo(IScriptReport& report, CScriptBlock block, CClock clock)
    : m_reporter(report, std::move(block)), m_clock(std::move(clock)) {}

CAttachedVideo::~CAttachedVideo() = default;

void CAttachedVideo::SetDecoder(std::unique_ptr<IVideoLayer> decoder) {
    m_decoder = std::move(decoder);
}

bool CAttachedVideo::IsPlaying() const {
    return m_decoder && m_decoder->IsPlaying();
}

void CAttachedVideo::Advance() {
    if (!m_decoder)
        return;
    const std::uint64_t now = m_clock();
    // Update runs at most once per distinct clock value. A second call at the same engine time,
    // such as the node's other page drawn in the same frame, returns here. m_advanced keeps a
    // first call at time 0 from being skipped.
    if (m_advanced && now == m_advancedAt)
        return;
    m_advanced = true;
    m_advancedAt = now;
    m_decoder->Update(now);
}

} // namespace velmora
