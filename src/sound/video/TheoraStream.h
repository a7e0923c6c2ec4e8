// The Ogg reader of a Theora video: finds the first Theora logical stream of a file, decodes its three headers,
// then hands out its packets one by one (other logical streams, audio included, are ignored) and decodes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "sound/video/YCbCr.h"

namespace velmora {

class CFile;

// Decoding refuses pictures above this many pixels before libtheora allocates its frames.
inline constexpr std::int64_t kMaxVideoPixels = std::int64_t(4096) * 4096;

class CTheoraStream {
public:
    enum class EOpen { kOk, kNotTheora, kTooLarge };
    enum class EPacket { kPacket, kEnd };
    enum class EDecode { kFrame, kDuplicate, kError };

    explicit CTheoraStream(std::shared_ptr<CFile> file);
    ~CTheoraStream();
    CTheoraStream(const CTheoraStream&) = delete;
    CTheoraStream& operator=(const CTheoraStream&) = delete;

    // Reads from the start of the file until the three headers are decoded and creates the decoder.
    [[nodiscard]] EOpen Open();

    // The next packet of the Theora stream; it stays valid until the next call. kEnd at the end of the file.
    EPacket Next(ogg_packet& outPacket);
    // Back to the start of the file (for looping); header packets come again and are the caller's to skip.
    void Rewind();
    // Feeds a data packet to the decoder (taking its granule position when it has one).
    EDecode Decode(ogg_packet& packet);
    // The picture of the last decoded frame (valid until the next Decode).
    CYCbCrPicture Picture();

    int Width() const { return int(m_info.pic_width); }
    int Height() const { return int(m_info.pic_height); }
    std::uint32_t FpsNumerator() const { return m_info.fps_numerator; }
    std::uint32_t FpsDenominator() const { return m_info.fps_denominator; }
    // Bytes were skipped to find a page, a page was missing, or a packet could not be decoded.
    bool SawDamage() const { return m_damaged; }
    // The Theora stream's last page (its end-of-stream flag) has been read since the last rewind.
    bool SawEndOfStream() const { return m_endOfStream; }

    static bool IsHeader(ogg_packet& packet) { return th_packet_isheader(&packet) != 0; }
    static bool IsKeyFrame(ogg_packet& packet) { return th_packet_iskeyframe(&packet) == 1; }

private:
    static constexpr std::size_t kChunk = 64 * 1024;

    // Reads the next chunk into the sync layer; false at the end of the file.
    bool ReadChunk();
    // The next page of any stream; false at the end of the file.
    bool NextPage(ogg_page& outPage);
    // Tries a beginning-of-stream page as the start of the Theora stream.
    bool TryIdentify(ogg_page& page);
    void ReleaseDecoder();

    std::shared_ptr<CFile> m_file;
    ogg_sync_state m_sync{};
    ogg_stream_state m_stream{};
    bool m_haveStream = false;
    th_info m_info{};
    th_comment m_comment{};
    th_setup_info* m_setup = nullptr;
    th_dec_ctx* m_decoder = nullptr;
    std::int64_t m_bytesRead = 0;
    bool m_sawPage = false;
    bool m_damaged = false;
    bool m_endOfStream = false;
};

} // namespace velmora
