// The engine's view of a full-window movie decoder: the demuxer, the video decoder that letterboxes pictures into
// the client size as B, G, R, A, and the audio decoder that gives 44100 Hz 16-bit stereo. The decoder lives in a
// module loaded on first use (MovieDecoderModule.h); one thread uses it at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "render/Geometry.h"

namespace velmora {

class CFile;

struct CMovieFrame {
    std::int64_t start = 0; // milliseconds from the start of the movie
    std::vector<std::uint8_t> pixels;
};

// A demuxed video packet waiting for the video decoder.
class IMoviePacket {
public:
    virtual ~IMoviePacket() = default;
    // Its compressed bytes, which bound how far the demuxer may run ahead.
    virtual std::size_t Size() const = 0;
};

class IMovieDecoder {
public:
    enum class EPacket { kVideo, kAudio, kOther, kEnd };

    virtual ~IMovieDecoder() = default;

    // Opens the file for pictures of clientWidth x clientHeight; true on failure, with the reason in outError.
    [[nodiscard]] virtual bool Open(std::shared_ptr<CFile> file, int clientWidth, int clientHeight,
                                    std::string& outError) = 0;
    // Demuxes the next packet of the movie's video or audio stream: a video packet is handed out in outVideo for
    // DecodeVideo, an audio packet is decoded at once and its samples appended. kOther for a packet that was
    // dropped; kEnd at the end of the file or at a read error (which counts as damage).
    virtual EPacket ReadPacket(std::unique_ptr<IMoviePacket>& outVideo, std::vector<std::int16_t>& outSamples) = 0;
    // Decodes a packet from ReadPacket (null flushes the decoder at the end); finished pictures are appended.
    virtual void DecodeVideo(const IMoviePacket* packet, std::deque<CMovieFrame>& outFrames) = 0;
    // Flushes the audio decoder and the resampler at the end; the last samples are appended.
    virtual void FlushAudio(std::vector<std::int16_t>& outSamples) = 0;

    virtual bool HasVideo() const = 0;
    virtual bool HasAudio() const = 0;
    virtual int NativeWidth() const = 0;
    virtual int NativeHeight() const = 0;
    virtual TRect<int> PictureRect() const = 0;
    // The length of the movie in milliseconds, 0 when the file does not say.
    virtual std::int64_t Duration() const = 0;
    // How long one picture lasts, from the stream's frame rate (40 ms when it gives none).
    virtual double FrameDuration() const = 0;
    // A packet or a picture could not be decoded, or the file could not be read to its end.
    virtual bool SawDamage() const = 0;
    // The packets ended well before the length the file states (a cut file, for example).
    virtual bool EndedEarly() const = 0;
};

} // namespace velmora
