// Writes an Ogg Theora stream from B, G, R, A pictures with libtheora's encoder (4:2:0, BT.601 full range, the
// inverse of the decoder's tables); the demo's movies and the tests' clips are made with it.
#pragma once

#include <cstdint>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

namespace velmora {

class CTheoraWriter {
public:
    struct CSettings {
        int width = 0;
        int height = 0;
        std::uint32_t fpsNumerator = 30;
        std::uint32_t fpsDenominator = 1;
        int quality = 48;          // 0-63
        int keyFrameInterval = 64; // at most this many frames from one key frame to the next
        int serial = 1;            // the Ogg stream's serial number
    };

    explicit CTheoraWriter(const CSettings& settings);
    ~CTheoraWriter();
    CTheoraWriter(const CTheoraWriter&) = delete;
    CTheoraWriter& operator=(const CTheoraWriter&) = delete;

    // Creates the encoder and writes the headers; true on failure.
    [[nodiscard]] bool Start();
    // One picture of the settings' size, 4 bytes per pixel, rows `pitch` bytes apart (alpha is ignored).
    [[nodiscard]] bool AddFrame(const std::uint8_t* bgra, std::size_t pitch);
    // Marks the last frame as the end of the stream and flushes the last page.
    [[nodiscard]] bool Finish();

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    void AppendPages(bool flush);
    void QueueHeld(bool last);

    CSettings m_settings;
    int m_frameWidth;
    int m_frameHeight;
    th_enc_ctx* m_encoder = nullptr;
    ogg_stream_state m_stream{};
    bool m_streamReady = false;
    std::vector<std::uint8_t> m_planes[3];
    // The newest packet waits until the next one (or the end) says whether it is the last.
    std::vector<std::uint8_t> m_held;
    ogg_packet m_heldPacket{};
    bool m_haveHeld = false;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace velmora
