// Captured frames: the takess/savess pair (a frame kept for a scaled PNG thumbnail) and the -screenshot option.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class IGraphicsRenderer;
class ISurface;

inline constexpr const char* kNoScreenshotMessage = "takessタグを実行せずにsavessタグが実行されました。";
inline constexpr const char* kBadParameterMessage = "不正なパラメータです。";

class CScreenshot {
public:
    // takess: the last presented frame at window size and the side-bar offsets of the layout at that moment.
    void Take(IGraphicsRenderer& renderer, float offsetX, float offsetY);
    bool IsEmpty() const;

    // savess: the part inside the side bars scaled to width x height and encoded as PNG. True on failure with the
    // message to report (a size below 1, or no frame taken).
    [[nodiscard]] bool MakeThumbnail(int width, int height, std::vector<std::uint8_t>& outPng,
                                     std::string& outMessage) const;

    // The thumbnail's file name: ".png" is appended when the name has no extension.
    static std::string ThumbnailFileName(const std::string& file);

private:
    std::shared_ptr<ISurface> m_frame;
    int m_offsetX = 0;
    int m_offsetY = 0;
};

// Writes the renderer's last drawn frame to `path` as PNG; true on failure.
[[nodiscard]] bool WriteFrameScreenshot(IGraphicsRenderer& renderer, const std::string& path);
// A picture of 32-bit pixels (bytes B, G, R, A, rows of width × 4 bytes) as an opaque PNG file; true on failure.
[[nodiscard]] bool WritePixelsPng(const std::vector<std::uint8_t>& pixels, int width, int height,
                                  const std::string& path);
[[nodiscard]] bool WriteSurfacePng(ISurface& surface, const std::string& path);

} // namespace velmora
