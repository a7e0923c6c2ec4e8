// A movie played over the whole screen while the script waits: the picture replaces the layer tree on the stage,
// the sound streams through the mixer at the video volume. The movie's time is the engine clock since Play, so a
// run on the fixed clock shows and sounds the same every time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "sound/SoundPlayer.h"

namespace velmora {

class CFile;
class CImageLayer;
class CMixer;
class CMovie;
class CStage;
class ISurface;
class IVideoReporter;

class CFullWindowMovie {
public:
    // `frame` runs once per engine frame while a movie plays, before the script machine (the wait is polled
    // there).
    CFullWindowMovie(CStage& stage, std::shared_ptr<CMixer> mixer, CSoundPlayer::CClock clock,
                     std::function<void()> frame);
    ~CFullWindowMovie();
    CFullWindowMovie(const CFullWindowMovie&) = delete;
    CFullWindowMovie& operator=(const CFullWindowMovie&) = delete;

    // Stops any movie and starts this one at the volume (0…1000) with its clock at `now`; true on failure (the
    // reporter heard why). The reporter must outlive the playing.
    [[nodiscard]] bool Play(std::shared_ptr<CFile> file, int volume, std::uint64_t now, IVideoReporter* reporter);
    // Ends playing; the stage shows the layers again.
    void Stop();
    bool IsPlaying() const { return m_movie != nullptr; }
    // Brings the picture to `now` and keeps the sound fed; true once picture and sound have both ended.
    bool Advance(std::uint64_t now);
    void SetVolume(int volume);

private:
    class CPicture;

    CStage& m_stage;
    std::shared_ptr<CMixer> m_mixer;
    CSoundPlayer::CClock m_clock;
    std::function<void()> m_frame;
    std::shared_ptr<CMovie> m_movie;
    std::unique_ptr<CSoundPlayer> m_sound;
    std::shared_ptr<ISurface> m_surface;
    std::shared_ptr<CPicture> m_picture;
    std::uint64_t m_start = 0;
    std::int64_t m_shownStart = -1;
};

} // namespace velmora
