// A video decoder that feeds a layer's surface: the layer asks it once per frame for the picture due at a time.
#pragma once

#include <cstdint>
#include <memory>

namespace velmora {

class CFile;
class ISurface;

class IVideoLayer {
public:
    virtual ~IVideoLayer() = default;
    // Binds the decoder to the surface and an open file and shows or prepares the first frame; true on failure.
    // The file then belongs to the decoder (a worker thread may read it).
    [[nodiscard]] virtual bool Open(std::shared_ptr<ISurface> surface, std::shared_ptr<CFile> file, bool loop) = 0;
    // Engine thread only: brings the surface to the frame due at `now` (engine clock, milliseconds). The first
    // call starts the video's clock.
    virtual void Update(std::uint64_t now) = 0;
    // False once a video that does not loop has ended.
    virtual bool IsPlaying() const = 0;
    // Lateness in milliseconds tolerated before frames are skipped; -1 never skips.
    virtual void SetDelayMargin(int milliseconds) = 0;
};

} // namespace velmora
