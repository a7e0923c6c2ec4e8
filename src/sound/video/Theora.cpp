// A video layer's Ogg Theora decoder: timing, frame skipping, the mask companion and the copy into the surface.
#include "sound/video/Theora.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "file/File.h"
#include "file/FileName.h"
#include "render/ISurface.h"
#include "sound/video/IVideoReporter.h"
#include "sound/video/VideoMessages.h"

namespace velmora {

// Both workers are joined before the buffers and the surface they use are freed.
CTheora::~CTheora() {
    Stop();
}

std::string CTheora::MaskName(const std::string& name, int charCode) {
    const std::string extension = CFileName(name, '\\', charCode).Extension();
    // A "/" after the last "." means the dot belongs to a folder name.
    if (extension.empty() || extension.find('/') != std::string::npos)
        return name + "_m";
    // The 1 drops the dot, which "_m." puts back. A name without an extension, such as "intro",
    // becomes "intro_m".
    return name.substr(0, name.size() - extension.size() - 1) + "_m." + extension;
}

void CTheora::Report(const char* message) {
    if (m_reporter)
        m_reporter->Report(1, std::string(message) + m_name);
}

// Only a stream that is too large is reported; other open failures return true silently. The mask
// is opened before the surface is created because the surface format depends on whether a mask
// exists.
bool CTheora::Open(std::shared_ptr<ISurface> surface, std::shared_ptr<CFile> file, bool loop) {
    Stop();
    if (!surface || !file)
        return true;
    m_name = file->Name();
    auto stream = std::make_unique<CTheoraStream>(file);
    const CTheoraStream::EOpen opened = stream->Open();
    if (opened == CTheoraStream::EOpen::kTooLarge)
        Report(video_messages::kTheoraTooLarge);
    if (opened != CTheoraStream::EOpen::kOk)
        return true;
    const int width = stream->Width(), height = stream->Height();
    OpenMask(*file, width, height, loop);
    if (surface->Create(width, height, m_mask ? kFormatAlpha : kFormatOpaque, false)) {
        m_mask.reset();
        return true;
    }
    m_surface = std::move(surface);
    const std::uint64_t numerator = stream->FpsNumerator(), denominator = stream->FpsDenominator();
    // A rate of 30000/1001 gives 33.37 ms per frame. The rate is rounded up, (30000 + 1000) / 1001
    // = 30, which caps how many frames Update may skip at once.
    m_frameDuration = 1000.0 * double(denominator) / double(numerator);
    m_frameRate = int(std::min<std::uint64_t>((numerator + denominator - 1) / denominator, INT_MAX));
    m_decoder = std::make_unique<CTheoraDecoder>(std::move(stream), loop, CTheoraDecoder::EOutput::kBgra);
    m_started = false;
    m_shownFrame = -1;
    m_reportedDamage = m_reportedEnd = false;
    m_playing = true;
    // Both workers start at the same target and always get the same new target, so the mask stays
    // on the colour video's frame number.
    m_decoder->Start();
    if (m_mask)
        m_mask->Start();
    return false;
}

void CTheora::OpenMask(const CFile& file, int width, int height, bool loop) {
    std::shared_ptr<CFile> maskFile = file.Clone(false);
    maskFile->SetCharCode(file.GetCharCode());
    // A missing mask file means an opaque video and is not reported. A mask that cannot be read or
    // differs in size is reported and dropped.
    if (maskFile->Open(MaskName(file.Name(), file.GetCharCode())))
        return;
    auto stream = std::make_unique<CTheoraStream>(maskFile);
    if (stream->Open() != CTheoraStream::EOpen::kOk || stream->Width() != width || stream->Height() != height) {
        Report(video_messages::kTheoraMaskDropped);
        return;
    }
    m_mask = std::make_unique<CTheoraDecoder>(std::move(stream), loop, CTheoraDecoder::EOutput::kLuma);
}

void CTheora::Stop() {
    if (m_decoder)
        m_decoder->Stop();
    if (m_mask)
        m_mask->Stop();
    m_decoder.reset();
    m_mask.reset();
    // With m_playing false, Update does nothing until the next Open.
    m_playing = false;
}

void CTheora::ReportProblems() {
    if (!m_reportedDamage && (m_decoder->SawDamage() || (m_mask && m_mask->SawDamage()))) {
        m_reportedDamage = true;
        Report(video_messages::kTheoraDamaged);
    }
    // Truncation is checked on the colour video only; damage in either stream counts.
    if (!m_reportedEnd && m_decoder->EndedEarly()) {
        m_reportedEnd = true;
        Report(video_messages::kTheoraTruncated);
    }
}

void CTheora::ShowNewFrame() {
    std::int64_t number;
    if (!m_decoder->TakeFrame(m_frame, number))
        return;
    if (m_mask) {
        // The mask shows the same frame: it was given the same target.
        m_mask->WaitForTarget();
        std::int64_t maskNumber;
        static_cast<void>(m_mask->TakeFrame(m_maskFrame, maskNumber));
    }
    const int width = m_decoder->Width(), height = m_decoder->Height();
    // If the surface no longer matches, the frame is still taken but nothing is copied.
    if (m_surface->GetWidth() != width || m_surface->GetHeight() != height || m_surface->GetBytesPerPixel() != 4)
        return;
    // A mask frame of any other size is ignored, and the colour pixels are copied with their own
    // alpha byte.
    const bool withAlpha = m_mask && m_maskFrame.size() == std::size_t(width) * std::size_t(height);
    const std::size_t rowBytes = std::size_t(width) * 4;
    m_surface->Lock();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = m_surface->GetLine(y);
        const std::uint8_t* source = m_frame.data() + std::size_t(y) * rowBytes;
        if (!withAlpha) {
            std::memcpy(row, source, rowBytes);
            continue;
        }
        const std::uint8_t* alpha = m_maskFrame.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            std::memcpy(row + 4 * x, source + 4 * x, 3);
            // The mask's luma byte becomes the pixel's alpha.
            row[4 * x + 3] = alpha[x];
        }
    }
    m_surface->Unlock();
    m_shownFrame = number;
}

void CTheora::Update(std::uint64_t now) {
    if (!m_playing)
        return;
    // The engine blocks here until the worker has reached the target, so pictures never depend on
    // how fast decoding ran.
    const CTheoraDecoder::CProgress progress = m_decoder->WaitForTarget();
    ReportProblems();
    if (progress.ended) {
        // The worker finds the end right after decoding the last frame: show that frame, then stop.
        ShowNewFrame();
        Stop();
        return;
    }
    if (!m_started) {
        m_start = now;
        m_started = true;
    }
    ShowNewFrame();
    const double elapsed = now > m_start ? double(now - m_start) : 0.0;
    // With 40 ms frames and 100 ms elapsed, frame 2 is due.
    const std::int64_t due = std::int64_t(std::floor(elapsed / m_frameDuration));
    const std::int64_t last = progress.lastDecoded;
    if (due < last)
        return;
    // With 40 ms frames, a margin of 100 ms, frame 3 decoded and frame 10 due, 7 × 40 = 280
    // exceeds the margin, so the target moves 7 further. The worker, then two or more behind,
    // drops inter frames until the next key frame. A margin of -1 turns skipping off.
    std::int64_t target = progress.target + 1;
    // Late beyond the margin: jump ahead by up to one second of frames.
    if (due > last && m_delayMargin != -1 && double(due - last) * m_frameDuration > double(m_delayMargin))
        target += std::min<std::int64_t>(m_frameRate, due - last);
    m_decoder->SetTarget(target);
    if (m_mask)
        m_mask->SetTarget(target);
}

} // namespace velmora
