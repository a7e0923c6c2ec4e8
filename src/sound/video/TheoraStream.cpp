// The Ogg reader of a Theora video.
#include "sound/video/TheoraStream.h"

#include <algorithm>

#include "file/File.h"

namespace velmora {

CTheoraStream::CTheoraStream(std::shared_ptr<CFile> file) : m_file(std::move(file)) {
    ogg_sync_init(&m_sync);
    th_info_init(&m_info);
    th_comment_init(&m_comment);
}

CTheoraStream::~CTheoraStream() {
    ReleaseDecoder();
    if (m_haveStream)
        ogg_stream_clear(&m_stream);
    ogg_sync_clear(&m_sync);
    th_comment_clear(&m_comment);
    th_info_clear(&m_info);
}

void CTheoraStream::ReleaseDecoder() {
    if (m_decoder)
        th_decode_free(m_decoder);
    m_decoder = nullptr;
    th_setup_free(m_setup);
    m_setup = nullptr;
}

bool CTheoraStream::ReadChunk() {
    char* buffer = ogg_sync_buffer(&m_sync, long(kChunk));
    if (!buffer)
        return false;
    const std::size_t count = m_file->Read(buffer, kChunk);
    ogg_sync_wrote(&m_sync, long(count));
    m_bytesRead += std::int64_t(count);
    return count > 0;
}

bool CTheoraStream::NextPage(ogg_page& outPage) {
    for (;;) {
        const int result = ogg_sync_pageout(&m_sync, &outPage);
        if (result == 1) {
            m_sawPage = true;
            return true;
        }
        if (result < 0) {
            // Bytes skipped to find the next page: damage, unless no page has been seen yet.
            m_damaged = m_damaged || m_sawPage;
            continue;
        }
        // An Ogg file starts with a page; a first chunk without one is some other kind of file.
        if (!m_sawPage && m_bytesRead >= std::int64_t(kChunk))
            return false;
        if (!ReadChunk())
            return false;
    }
}

bool CTheoraStream::TryIdentify(ogg_page& page) {
    ogg_stream_state candidate;
    if (ogg_stream_init(&candidate, ogg_page_serialno(&page)) != 0)
        return false;
    ogg_packet packet;
    if (ogg_stream_pagein(&candidate, &page) == 0 && ogg_stream_packetout(&candidate, &packet) == 1 &&
        th_decode_headerin(&m_info, &m_comment, &m_setup, &packet) > 0) {
        m_stream = candidate;
        m_haveStream = true;
        return true;
    }
    ogg_stream_clear(&candidate);
    th_info_clear(&m_info);
    th_info_init(&m_info);
    return false;
}

CTheoraStream::EOpen CTheoraStream::Open() {
    if (m_decoder || m_file->Seek(0, CFile::kSeekSet) != 0)
        return EOpen::kNotTheora;
    int headers = 0;
    ogg_page page;
    ogg_packet packet;
    while (headers < 3) {
        if (m_haveStream) {
            int result;
            while (headers < 3 && (result = ogg_stream_packetout(&m_stream, &packet)) != 0) {
                if (result < 0 || th_decode_headerin(&m_info, &m_comment, &m_setup, &packet) <= 0)
                    return EOpen::kNotTheora;
                ++headers;
            }
            if (headers == 3)
                break;
        }
        if (!NextPage(page))
            return EOpen::kNotTheora;
        if (ogg_page_bos(&page)) {
            if (!m_haveStream && TryIdentify(page))
                headers = 1;
        } else if (!m_haveStream) {
            // Every stream's first page comes before any other page: no Theora stream here.
            return EOpen::kNotTheora;
        } else if (ogg_page_serialno(&page) == m_stream.serialno) {
            if (ogg_stream_pagein(&m_stream, &page) != 0)
                return EOpen::kNotTheora;
            m_endOfStream = ogg_page_eos(&page) != 0;
        }
    }
    const th_info& info = m_info;
    if (info.pic_width == 0 || info.pic_height == 0 || info.fps_numerator == 0 || info.fps_denominator == 0 ||
        info.pic_x + std::uint64_t(info.pic_width) > info.frame_width ||
        info.pic_y + std::uint64_t(info.pic_height) > info.frame_height || info.pixel_fmt == TH_PF_RSVD)
        return EOpen::kNotTheora;
    if (std::int64_t(info.frame_width) * std::int64_t(info.frame_height) > kMaxVideoPixels)
        return EOpen::kTooLarge;
    m_decoder = th_decode_alloc(&m_info, m_setup);
    return m_decoder ? EOpen::kOk : EOpen::kNotTheora;
}

CTheoraStream::EPacket CTheoraStream::Next(ogg_packet& outPacket) {
    for (;;) {
        const int result = ogg_stream_packetout(&m_stream, &outPacket);
        if (result == 1)
            return EPacket::kPacket;
        if (result < 0) {
            m_damaged = true; // a page of the stream is missing
            continue;
        }
        ogg_page page;
        if (!NextPage(page))
            return EPacket::kEnd;
        if (ogg_page_serialno(&page) != m_stream.serialno)
            continue;
        if (ogg_stream_pagein(&m_stream, &page) != 0) {
            m_damaged = true;
            continue;
        }
        if (ogg_page_eos(&page))
            m_endOfStream = true;
    }
}

void CTheoraStream::Rewind() {
    static_cast<void>(m_file->Seek(0, CFile::kSeekSet));
    ogg_sync_reset(&m_sync);
    ogg_stream_reset(&m_stream);
    m_endOfStream = false;
}

CTheoraStream::EDecode CTheoraStream::Decode(ogg_packet& packet) {
    if (packet.granulepos >= 0)
        th_decode_ctl(m_decoder, TH_DECCTL_SET_GRANPOS, &packet.granulepos, sizeof(packet.granulepos));
    const int result = th_decode_packetin(m_decoder, &packet, nullptr);
    if (result == 0)
        return EDecode::kFrame;
    if (result == TH_DUPFRAME)
        return EDecode::kDuplicate;
    m_damaged = true;
    return EDecode::kError;
}

CYCbCrPicture CTheoraStream::Picture() {
    th_ycbcr_buffer buffer;
    th_decode_ycbcr_out(m_decoder, buffer);
    CYCbCrPicture picture;
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = buffer[i].data;
        picture.strides[i] = buffer[i].stride;
    }
    picture.chromaShiftX = m_info.pixel_fmt == TH_PF_444 ? 0 : 1;
    picture.chromaShiftY = m_info.pixel_fmt == TH_PF_420 ? 1 : 0;
    picture.x = int(m_info.pic_x);
    picture.y = int(m_info.pic_y);
    // The decoder's planes hold the whole coded frame, which contains the picture (checked when opening).
    picture.width = std::min(int(m_info.pic_width), buffer[0].width - picture.x);
    picture.height = std::min(int(m_info.pic_height), buffer[0].height - picture.y);
    return picture;
}

} // namespace velmora
