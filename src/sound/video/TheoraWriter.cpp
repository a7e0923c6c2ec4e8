// The Ogg Theora writer.
#include "sound/video/TheoraWriter.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

std::uint8_t ToByte(double value) {
    return std::uint8_t(std::clamp(std::lround(value), 0l, 255l));
}

} // namespace

CTheoraWriter::CTheoraWriter(const CSettings& settings)
    : m_settings(settings), m_frameWidth((settings.width + 15) & ~15), m_frameHeight((settings.height + 15) & ~15) {}

CTheoraWriter::~CTheoraWriter() {
    if (m_encoder)
        th_encode_free(m_encoder);
    if (m_streamReady)
        ogg_stream_clear(&m_stream);
}

void CTheoraWriter::AppendPages(bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&m_stream, &page) : ogg_stream_pageout(&m_stream, &page)) {
        m_bytes.insert(m_bytes.end(), page.header, page.header + page.header_len);
        m_bytes.insert(m_bytes.end(), page.body, page.body + page.body_len);
    }
}

bool CTheoraWriter::Start() {
    if (m_encoder || m_settings.width <= 0 || m_settings.height <= 0 || m_settings.width > 4096 ||
        m_settings.height > 4096 || m_settings.fpsNumerator == 0 || m_settings.fpsDenominator == 0)
        return true;
    th_info info;
    th_info_init(&info);
    info.frame_width = std::uint32_t(m_frameWidth);
    info.frame_height = std::uint32_t(m_frameHeight);
    info.pic_width = std::uint32_t(m_settings.width);
    info.pic_height = std::uint32_t(m_settings.height);
    info.fps_numerator = m_settings.fpsNumerator;
    info.fps_denominator = m_settings.fpsDenominator;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = std::clamp(m_settings.quality, 0, 63);
    int shift = 1;
    while ((1 << shift) < m_settings.keyFrameInterval && shift < 31)
        ++shift;
    info.keyframe_granule_shift = shift;
    m_encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!m_encoder)
        return true;
    ogg_uint32_t interval = ogg_uint32_t(std::max(1, m_settings.keyFrameInterval));
    th_encode_ctl(m_encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof interval);
    if (ogg_stream_init(&m_stream, m_settings.serial) != 0)
        return true;
    m_streamReady = true;
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    int result;
    while ((result = th_encode_flushheader(m_encoder, &comment, &packet)) > 0) {
        ogg_stream_packetin(&m_stream, &packet);
        // The identification header has a page of its own, as the first page of the stream.
        if (first)
            AppendPages(true);
        first = false;
    }
    th_comment_clear(&comment);
    AppendPages(true);
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        m_planes[plane].assign(std::size_t(m_frameWidth >> shift) * std::size_t(m_frameHeight >> shift), 128);
    }
    return result < 0;
}

void CTheoraWriter::QueueHeld(bool last) {
    if (!m_haveHeld)
        return;
    m_heldPacket.packet = m_held.data();
    m_heldPacket.e_o_s = last ? 1 : 0;
    ogg_stream_packetin(&m_stream, &m_heldPacket);
    m_haveHeld = false;
    AppendPages(last);
}

bool CTheoraWriter::AddFrame(const std::uint8_t* bgra, std::size_t pitch) {
    if (!m_encoder)
        return true;
    const int width = m_settings.width, height = m_settings.height;
    const int chromaWidth = m_frameWidth / 2;
    std::vector<std::uint8_t>& luma = m_planes[0];
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bgra + std::size_t(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            luma[std::size_t(y) * m_frameWidth + x] = ToByte(0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]);
        }
    }
    // Chroma from the average of each 2 x 2 block (edge pixels repeat where the picture is odd-sized).
    for (int cy = 0; cy < (height + 1) / 2; ++cy) {
        for (int cx = 0; cx < (width + 1) / 2; ++cx) {
            double b = 0, g = 0, r = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = std::min(2 * cx + dx, width - 1), y = std::min(2 * cy + dy, height - 1);
                    const std::uint8_t* p = bgra + std::size_t(y) * pitch + 4 * std::size_t(x);
                    b += p[0];
                    g += p[1];
                    r += p[2];
                }
            }
            b /= 4;
            g /= 4;
            r /= 4;
            const std::size_t at = std::size_t(cy) * chromaWidth + cx;
            m_planes[1][at] = ToByte(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
            m_planes[2][at] = ToByte(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
        }
    }
    th_ycbcr_buffer buffer;
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        buffer[plane].width = m_frameWidth >> shift;
        buffer[plane].height = m_frameHeight >> shift;
        buffer[plane].stride = m_frameWidth >> shift;
        buffer[plane].data = m_planes[plane].data();
    }
    if (th_encode_ycbcr_in(m_encoder, buffer) != 0)
        return true;
    ogg_packet packet;
    while (th_encode_packetout(m_encoder, 0, &packet) > 0) {
        QueueHeld(false);
        m_held.assign(packet.packet, packet.packet + packet.bytes);
        m_heldPacket = packet;
        m_haveHeld = true;
    }
    return false;
}

bool CTheoraWriter::Finish() {
    if (!m_encoder)
        return true;
    QueueHeld(true);
    AppendPages(true);
    return false;
}

} // namespace velmora
