// The worker of one Theora stream: decodes on its own thread up to the frame the engine asks for, converts it
// and hands it over in a frame slot; a lagging decoder drops inter frames until the next key frame.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/video/TheoraStream.h"

namespace velmora {

class CTheoraDecoder {
public:
    // Colour frames come as 4-byte B, G, R, 255 pixels; a mask's frames as one Y' byte per pixel.
    enum class EOutput { kBgra, kLuma };

    struct CProgress {
        std::int64_t lastDecoded = -1;
        std::int64_t target = 0;
        bool ended = false;
    };

    CTheoraDecoder(std::unique_ptr<CTheoraStream> stream, bool loop, EOutput output);
    ~CTheoraDecoder();
    CTheoraDecoder(const CTheoraDecoder&) = delete;
    CTheoraDecoder& operator=(const CTheoraDecoder&) = delete;

    void Start();
    // Ends the worker and waits for it.
    void Stop();

    // Waits until the last decoded frame has reached the target or the stream has ended.
    CProgress WaitForTarget();
    // Asks for frames up to `target` and wakes the worker.
    void SetTarget(std::int64_t target);
    // When a frame was decoded since the last call: swaps it into `outFrame`, gives its number and returns true.
    bool TakeFrame(std::vector<std::uint8_t>& outFrame, std::int64_t& outNumber);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Damage seen so far and whether the stream ended without its last page (read on the engine thread).
    bool SawDamage();
    bool EndedEarly();

private:
    void Run();
    // The next data packet, rewinding for a loop; false at the end (or a loop with no frames in it).
    bool NextDataPacket(ogg_packet& outPacket);
    void Convert(std::vector<std::uint8_t>& out);

    std::unique_ptr<CTheoraStream> m_stream;
    const bool m_loop;
    const EOutput m_output;
    const int m_width;
    const int m_height;
    bool m_dropping = false; // worker only: inter frames are skipped until the next key frame

    std::mutex m_mutex;
    std::condition_variable m_changed;
    CProgress m_progress;
    bool m_stopped = false;
    bool m_newFrame = false;
    bool m_damaged = false;
    bool m_endedEarly = false;
    std::vector<std::uint8_t> m_ready; // the newest finished frame
    std::int64_t m_readyNumber = -1;
    std::vector<std::uint8_t> m_back; // worker only: the frame being converted
    std::thread m_worker;
};

} // namespace velmora
