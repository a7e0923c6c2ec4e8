// The worker of one Theora stream and the frame slot it shares with the engine thread.
#include "sound/video/TheoraDecoder.h"

namespace velmora {

CTheoraDecoder::CTheoraDecoder(std::unique_ptr<CTheoraStream> stream, bool loop, EOutput output)
    : m_stream(std::move(stream)), m_loop(loop), m_output(output), m_width(m_stream->Width()),
      m_height(m_stream->Height()) {}

CTheoraDecoder::~CTheoraDecoder() {
    Stop();
}

void CTheoraDecoder::Start() {
    if (!m_worker.joinable())
        m_worker = std::thread([this] { Run(); });
}

void CTheoraDecoder::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

CTheoraDecoder::CProgress CTheoraDecoder::WaitForTarget() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock,
                   [this] { return m_progress.lastDecoded >= m_progress.target || m_progress.ended || m_stopped; });
    return m_progress;
}

void CTheoraDecoder::SetTarget(std::int64_t target) {
    {
        std::lock_guard lock(m_mutex);
        m_progress.target = target;
    }
    m_changed.notify_all();
}

bool CTheoraDecoder::TakeFrame(std::vector<std::uint8_t>& outFrame, std::int64_t& outNumber) {
    std::lock_guard lock(m_mutex);
    if (!m_newFrame)
        return false;
    outFrame.swap(m_ready);
    outNumber = m_readyNumber;
    m_newFrame = false;
    return true;
}

bool CTheoraDecoder::SawDamage() {
    std::lock_guard lock(m_mutex);
    return m_damaged;
}

bool CTheoraDecoder::EndedEarly() {
    std::lock_guard lock(m_mutex);
    return m_endedEarly;
}

bool CTheoraDecoder::NextDataPacket(ogg_packet& outPacket) {
    bool framesSinceRewind = true;
    for (;;) {
        if (m_stream->Next(outPacket) == CTheoraStream::EPacket::kEnd) {
            // A loop whose file holds no frame at all would spin forever: end it instead.
            if (!m_loop || !framesSinceRewind)
                return false;
            m_stream->Rewind();
            framesSinceRewind = false;
            continue;
        }
        // The headers were read when the video was opened; a loop meets them again at the start.
        if (CTheoraStream::IsHeader(outPacket))
            continue;
        return true;
    }
}

void CTheoraDecoder::Convert(std::vector<std::uint8_t>& out) {
    const CYCbCrPicture picture = m_stream->Picture();
    const std::size_t bytesPerPixel = m_output == EOutput::kBgra ? 4 : 1;
    out.resize(std::size_t(m_width) * std::size_t(m_height) * bytesPerPixel);
    if (m_output == EOutput::kBgra)
        ConvertToBgra(picture, out.data(), std::size_t(m_width) * 4);
    else
        CopyLuma(picture, out.data());
}

void CTheoraDecoder::Run() {
    ogg_packet packet;
    bool more = NextDataPacket(packet);
    while (more) {
        std::int64_t target;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_progress.lastDecoded != m_progress.target || m_stopped; });
            if (m_stopped)
                return;
            target = m_progress.target;
        }
        // Behind by two frames or more: inter frames are dropped until the next key frame, which needs none
        // before it.
        const bool keyFrame = CTheoraStream::IsKeyFrame(packet);
        if (keyFrame)
            m_dropping = false;
        else if (target - m_progress.lastDecoded >= 2)
            m_dropping = true;
        bool decoded = false;
        if (!m_dropping && m_stream->Decode(packet) == CTheoraStream::EDecode::kFrame) {
            Convert(m_back);
            decoded = true;
        }
        // Reading ahead tells whether this was the last frame, so the end arrives together with it.
        more = NextDataPacket(packet);
        {
            std::lock_guard lock(m_mutex);
            ++m_progress.lastDecoded;
            if (decoded) {
                m_back.swap(m_ready);
                m_readyNumber = m_progress.lastDecoded;
                m_newFrame = true;
            }
            m_damaged = m_damaged || m_stream->SawDamage();
            if (!more) {
                m_progress.ended = true;
                m_endedEarly = !m_stream->SawEndOfStream();
            }
        }
        m_changed.notify_all();
    }
    std::lock_guard lock(m_mutex);
    if (!m_progress.ended) {
        // Not one frame in the stream.
        m_progress.ended = true;
        m_endedEarly = !m_stream->SawEndOfStream();
        m_damaged = m_damaged || m_stream->SawDamage();
    }
    m_changed.notify_all();
}

} // namespace velmora
