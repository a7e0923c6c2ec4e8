// A movie played over the whole screen while the script waits.
#include "sound/video/FullWindowMovie.h"

#include <algorithm>
#include <cstring>

#include "display/ImageLayer.h"
#include "display/Stage.h"
#include "file/File.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "sound/Mixer.h"
#include "sound/video/Movie.h"
#include "sound/video/PcmSound.h"

namespace velmora {

namespace {

// Halves of the sound's ring: short, since every refill waits for the decoder to have that much sound ready.
constexpr int kSoundHalfMilliseconds = 250;

} // namespace

// The movie's picture on the stage; its per-frame update is the movie's.
class CFullWindowMovie::CPicture : public CImageLayer {
public:
    CPicture(std::shared_ptr<IGraphicsRenderer> renderer, std::function<void()> frame)
        : CImageLayer(std::move(renderer)), m_frame(std::move(frame)) {}
    // The image layer's own update runs first, then the per-frame callback, each time the stage
    // updates this picture.
    void OnUpdate(const CMatrix2D& world, float alpha, int flags) override {
        CImageLayer::OnUpdate(world, alpha, flags);
        if (m_frame)
            m_frame();
    }

private:
    std::function<void()> m_frame;
};

CFullWindowMovie::CFullWindowMovie(CStage& stage, std::shared_ptr<CMixer> mixer, CSoundPlayer::CClock clock,
                                   std::function<void()> frame)
    : m_stage(stage), m_mixer(std::move(mixer)), m_clock(std::move(clock)), m_frame(std::move(frame)) {}

CFullWindowMovie::~CFullWindowMovie() {
    Stop();
}

bool CFullWindowMovie::Play(std::shared_ptr<CFile> file, int volume, std::uint64_t now, IVideoReporter* reporter) {
    // Nothing is stored in the members until the movie and its surface are both ready, so a
    // failure below leaves nothing playing.
    Stop();
    const int width = m_stage.GetLogicalWidth();
    const int height = m_stage.GetLogicalHeight();
    auto movie = std::make_shared<CMovie>(reporter);
    if (movie->Open(std::move(file), width, height))
        return true;
    const auto& renderer = m_stage.GetRenderer();
    // A missing renderer or a surface that cannot be made fails the same way as a failed Create.
    std::shared_ptr<ISurface> surface = renderer ? renderer->CreateSurface() : nullptr;
    if (!surface || surface->Create(width, height, kFormatOpaque, false))
        return true;
    // The surface is filled before any movie frame is copied in, so the picture shows this fill
    // until the first frame arrives.
    surface->Fill(0xFF000000u);
    m_movie = std::move(movie);
    m_surface = std::move(surface);
    m_picture = std::make_shared<CPicture>(renderer, m_frame);
    m_picture->SetSurface(m_surface);
    m_start = now;
    // -1 lies before any frame start counted from the movie's start, so the first frame found is
    // copied.
    m_shownStart = -1;
    // A sound failure is not a movie failure: a player that fails to open or to start is dropped,
    // and the movie plays without sound.
    if (m_movie->HasAudio() && m_mixer) {
        m_sound = std::make_unique<CSoundPlayer>(m_mixer, m_clock);
        if (m_sound->OpenBuffered(std::make_shared<CPcmSound>(m_movie), false, kSoundHalfMilliseconds) ||
            m_sound->Play(false))
            m_sound.reset();
        else
            m_sound->SetVolume(volume);
    }
    // The picture replaces the layer tree only once everything above is in place.
    m_stage.SetFullScreenVideo(m_picture);
    return false;
}

void CFullWindowMovie::Stop() {
    if (!m_movie)
        return;
    // The player reads the movie: it goes first, then the worker.
    m_sound.reset();
    m_movie->Stop();
    // The stage lets go of the picture before the picture and surface are released here.
    m_stage.SetFullScreenVideo(nullptr);
    m_picture.reset();
    m_surface.reset();
    m_movie.reset();
}

void CFullWindowMovie::SetVolume(int volume) {
    if (m_sound)
        m_sound->SetVolume(volume);
}

bool CFullWindowMovie::Advance(std::uint64_t now) {
    if (!m_movie)
        return true;
    // Movie time is engine time since Play. It is clamped to 0 when the clock reads earlier than
    // the start.
    const std::uint64_t time = now > m_start ? now - m_start : 0;
    if (m_sound)
        m_sound->Update();
    const CMovieFrame* frame = m_movie->FrameAt(time);
    // A frame is copied only when its start differs from the one last shown.
    if (frame && frame->start != m_shownStart && m_surface) {
        m_shownStart = frame->start;
        const int width = m_surface->GetWidth();
        const std::size_t rowBytes = std::size_t(width) * 4;
        m_surface->Lock();
        // Rows are 4 bytes per pixel of the surface width. For example, a 640-wide surface takes
        // 2560 bytes per row, so row 10 starts at byte 25600. A row that would read past the
        // frame's pixels is left as it was.
        for (int y = 0; y < m_surface->GetHeight(); ++y) {
            const std::size_t at = std::size_t(y) * rowBytes;
            if (at + rowBytes <= frame->pixels.size())
                std::memcpy(m_surface->GetLine(y), frame->pixels.data() + at, rowBytes);
        }
        m_surface->Unlock();
        // Marks the picture so the stage redraws it with the new pixels.
        m_picture->AddDirtyFlags(kDirtyAppearance);
    }
    // No sound player counts as ended sound, so a silent movie ends with its video.
    const bool soundEnded = !m_sound || m_sound->GetState() == CSoundPlayer::kStopped;
    return m_movie->IsVideoFinished(time) && soundEnded;
}

} // namespace velmora
