// Frame capture, thumbnails and screenshot files.
#include "render/Screenshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "render/IGraphicsRenderer.h"
#include "render/ImageLoaders.h"
#include "render/ImageScaler.h"
#include "render/Png.h"
#include "render/Surface.h"

namespace velmora {

// m_frame is replaced only after the capture, with a new surface each time. Offsets are rounded to
// the nearest value, so 80.5 gives 81.
void CScreenshot::Take(IGraphicsRenderer& renderer, float offsetX, float offsetY) {
    auto frame = std::make_shared<CSurface>();
    renderer.CaptureScreen(*frame);
    m_frame = std::move(frame);
    m_offsetX = int(std::lround(offsetX));
    m_offsetY = int(std::lround(offsetY));
}

// Empty when nothing has been taken, or when the capture produced a zero-sized frame.
bool CScreenshot::IsEmpty() const {
    return !m_frame || m_frame->GetWidth() < 1 || m_frame->GetHeight() < 1;
}

bool CScreenshot::MakeThumbnail(int width, int height, std::vector<std::uint8_t>& outPng,
                                std::string& outMessage) const {
    if (width < 1 || height < 1) {
        outMessage = kBadParameterMessage;
        return true;
    }
    if (IsEmpty() || m_frame->GetBytesPerPixel() != 4) {
        outMessage = kNoScreenshotMessage;
        return true;
    }
    // The picture between the side bars. With side cut the offsets are negative and the whole frame is the picture.
    const int x = std::clamp(m_offsetX, 0, (m_frame->GetWidth() - 1) / 2);
    // Each offset is clamped to 0..(size - 1) / 2, so the view keeps at least one pixel. Example:
    // a width of 1280 with x = 160 gives a view 960 wide.
    const int y = std::clamp(m_offsetY, 0, (m_frame->GetHeight() - 1) / 2);
    m_frame->Lock();
    // The view points into the frame's own memory, so scaling must finish before Unlock.
    const TPixelView view{m_frame->GetLine(y) + std::size_t(x) * 4, m_frame->GetPitch(), m_frame->GetWidth() - 2 * x,
                          m_frame->GetHeight() - 2 * y};
    TPixelImage scaled;
    ScaleForThumbnail(view, scaled, width, height);
    m_frame->Unlock();

    CSurface thumbnail;
    if (thumbnail.Create(width, height, kFormatOpaque, false)) {
        outMessage = kBadParameterMessage;
        return true;
    }
    // Copies width * 4 bytes per row, the scaled row length for the requested size.
    for (int row = 0; row < height; ++row)
        std::copy_n(scaled.Row(row), std::size_t(width) * 4, thumbnail.GetLine(row));
    // An encoding failure is reported with the same bad-parameter message as a bad size.
    if (CPng::Save(thumbnail, outPng)) {
        outMessage = kBadParameterMessage;
        return true;
    }
    return false;
}

std::string CScreenshot::ThumbnailFileName(const std::string& file) {
    // Example: "shot" becomes "shot.png", while "shot.jpg" stays as it is.
    return CImageLoaders::ExtensionOf(file).empty() ? file + ".png" : file;
}

bool WriteFrameScreenshot(IGraphicsRenderer& renderer, const std::string& path) {
    CSurface frame;
    renderer.CaptureScreen(frame);
    return WriteSurfacePng(frame, path);
}

bool WritePixelsPng(const std::vector<std::uint8_t>& pixels, int width, int height, const std::string& path) {
    CSurface frame;
    // Needs at least width * height * 4 bytes, so 2 x 2 needs 16. Any extra bytes are ignored.
    if (width < 1 || height < 1 || pixels.size() < std::size_t(width) * std::size_t(height) * 4 ||
        frame.Create(width, height, kFormatOpaque, false))
        return true;
    for (int y = 0; y < height; ++y)
        std::memcpy(frame.GetLine(y), pixels.data() + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
    return WriteSurfacePng(frame, path);
}

bool WriteSurfacePng(ISurface& frame, const std::string& path) {
    if (frame.GetWidth() < 1 || frame.GetHeight() < 1)
        return true;
    std::vector<std::uint8_t> png;
    if (CPng::Save(frame, png))
        return true;
    // Truncates any existing file. good() is false when either the open or the write failed.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return !out.good();
}

} // namespace velmora
