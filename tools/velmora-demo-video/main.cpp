// velmora-demo-video OUT_DIR: draws the demo game's videos into OUT_DIR: video/sparkle.mja, a looping layer video
// with transparency, and video/opening.ogv, a short Ogg Theora opening movie.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "render/Surface.h"
#include "sound/video/JpegEncoder.h"
#include "sound/video/MjaWriter.h"
#include "sound/video/TheoraWriter.h"

namespace {

using velmora::CSurface;

constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest integer and clamps to 0..255: -3.2 gives 0, 127.5 gives 128 and 300 gives
// 255.
std::uint8_t Byte(double value) {
    return std::uint8_t(std::clamp(std::lround(value), 0l, 255l));
}

// Eight glowing dots on a ring that turns by one dot spacing over the loop, pulsing twice; a loop of 24 frames.
constexpr int kSparkleSize = 96;
constexpr int kSparkleFrames = 24;
constexpr int kSparkleFps = 12;

void DrawSparkle(int frame, CSurface& colour, CSurface& alpha) {
    // The ring turns by turn radians, one dot spacing (2π/8) over the 24 frames, so frame 24 would
    // equal frame 0 and the loop joins without a jump.
    const double turn = 2 * kPi / 8 * frame / kSparkleFrames;
    // pulse runs from 0.5 to 1.0 and back twice per loop: 1.0 at frame 0, 0.5 at frame 6, 1.0 at
    // frame 12.
    const double pulse = 0.75 + 0.25 * std::cos(2 * kPi * 2 * frame / kSparkleFrames);
    // The centre is (96 - 1) / 2 = 47.5, so the ring of radius 32 sits symmetrically in the
    // 96-pixel square.
    const double centre = (kSparkleSize - 1) / 2.0;
    for (int y = 0; y < kSparkleSize; ++y) {
        std::uint8_t* rgb = colour.GetLine(y);
        std::uint8_t* a = alpha.GetLine(y);
        for (int x = 0; x < kSparkleSize; ++x) {
            double glow = 0;
            for (int dot = 0; dot < 8; ++dot) {
                const double angle = turn + 2 * kPi * dot / 8;
                const double dx = x - (centre + 32 * std::cos(angle)), dy = y - (centre + 32 * std::sin(angle));
                // By precedence this reads dot % 2 ? 4.0 : (6.0 * pulse): odd dots keep a width of
                // 4, and even dots pulse between 3 and 6.
                const double size = dot % 2 ? 4.0 : 6.0 * pulse;
                // Each dot adds a Gaussian that is 1 at its centre; at a distance of size pixels
                // it is down to about 0.61.
                glow += std::exp(-(dx * dx + dy * dy) / (2 * size * size));
            }
            // A faint ring joins the dots.
            const double ring = std::hypot(x - centre, y - centre) - 32;
            // The ring term peaks at 0.25 * pulse exactly on radius 32 and falls to about e^-2 two
            // pixels to either side.
            glow += 0.25 * pulse * std::exp(-ring * ring / 8);
            // Overlapping dots and the ring can sum above 1; clamping keeps the colour and alpha
            // formulas within range.
            glow = std::min(glow, 1.0);
            // Gold at the rim of a glow, white at its core.
            rgb[4 * x + 0] = Byte(110 + 145 * glow * glow);
            rgb[4 * x + 1] = Byte(210 + 45 * glow);
            rgb[4 * x + 2] = 255;
            rgb[4 * x + 3] = 255;
            // The alpha surface holds one byte per pixel, so it is indexed by x and not by 4 * x.
            a[x] = Byte(255 * glow);
        }
    }
}

// A night sky brightening to dawn over hills while a sun rises; fades in from black and out to black.
constexpr int kOpeningWidth = 384;
constexpr int kOpeningHeight = 216;
constexpr int kOpeningFrames = 72;
constexpr int kOpeningFps = 24;

void DrawOpening(int frame, std::vector<std::uint8_t>& out) {
    // t goes from 0 at frame 0 to exactly 1 at frame 71, the last frame.
    const double t = double(frame) / (kOpeningFrames - 1);
    // fade is the least of three terms: frame 0 gives 0, frame 6 gives 0.5, frames 12 to 59 give
    // 1, and frame 71 gives 0 again.
    const double fade = std::min({1.0, frame / 12.0, (kOpeningFrames - 1 - frame) / 12.0});
    // The sun stays at x = 238.08 and rises from y = 205.2 (216 * 0.95) at t = 0 to y = 108 (216 *
    // 0.5) at t = 1.
    const double sunX = kOpeningWidth * 0.62, sunY = kOpeningHeight * (0.95 - 0.45 * t), sunRadius = 22;
    for (int y = 0; y < kOpeningHeight; ++y) {
        const double v = double(y) / (kOpeningHeight - 1);
        for (int x = 0; x < kOpeningWidth; ++x) {
            // Sky: deep blue above, warming towards the horizon as the dawn comes.
            double r = 20 + (60 + 180 * t) * v * v, g = 24 + (40 + 110 * t) * v * v, b = 70 + 60 * t - 30 * v;
            const double sun = std::hypot(x - sunX, y - sunY);
            if (sun < sunRadius) {
                r = 255;
                g = 236;
                b = 180;
            } else {
                // The halo falls by a factor of e for every 30 pixels beyond the disc, and its
                // strength grows from 0.4 to 1.0 as t goes from 0 to 1.
                const double halo = std::exp(-(sun - sunRadius) / 30) * (0.4 + 0.6 * t);
                r += (255 - r) * halo;
                g += (200 - g) * halo;
                // Blue is pulled only half as far towards its target, which keeps the halo warm.
                b += (150 - b) * halo * 0.5;
            }
            // Two ranges of hills, the nearer darker.
            const double far = kOpeningHeight * (0.70 + 0.06 * std::sin(x / 37.0 + 1) + 0.03 * std::sin(x / 13.0));
            const double near = kOpeningHeight * (0.82 + 0.05 * std::sin(x / 53.0 + 4) + 0.02 * std::sin(x / 17.0));
            // The near range is tested first, so it covers the far one wherever both apply.
            if (y >= near) {
                r = 14 + 20 * t;
                g = 18 + 26 * t;
                b = 26 + 20 * t;
            } else if (y >= far) {
                r = 40 + 50 * t;
                g = 44 + 50 * t;
                b = 70 + 40 * t;
            }
            // out must hold width * height * 4 bytes; each pixel is written as blue, green, red,
            // then 255.
            std::uint8_t* p = out.data() + (std::size_t(y) * kOpeningWidth + x) * 4;
            // The fade scales the whole picture, hills and sun included, towards black.
            p[0] = Byte(b * fade);
            p[1] = Byte(g * fade);
            p[2] = Byte(r * fade);
            p[3] = 255;
        }
    }
}

// Returns true on failure: when the folder cannot be created, or when the stream fails to open or
// write.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return error || !out.good();
}

// True on failure.
bool MakeSparkle(const std::filesystem::path& path) {
    // The writer collects every frame in memory; nothing reaches disk until WriteFile is called
    // with its bytes.
    velmora::CMjaWriter writer(kSparkleFps, true);
    const velmora::CJpegEncoder encoder(85);
    CSurface colour, alpha;
    // Create reports failure as true. A failure here leaves the video unwritten.
    if (colour.Create(kSparkleSize, kSparkleSize, velmora::kFormatOpaque, false) ||
        alpha.Create(kSparkleSize, kSparkleSize, velmora::kFormatGray, false))
        return true;
    // The same two surfaces are redrawn for each frame; colour and transparency are encoded as
    // separate JPEGs and added as one frame.
    for (int frame = 0; frame < kSparkleFrames; ++frame) {
        DrawSparkle(frame, colour, alpha);
        std::vector<std::uint8_t> colourJpeg, alphaJpeg;
        // Short-circuit order: an encoding or AddFrame failure stops the video at that frame, and
        // no file is written.
        if (encoder.EncodeColour(colour, colourJpeg) || encoder.EncodeGray(alpha, alphaJpeg) ||
            writer.AddFrame(colourJpeg, alphaJpeg))
            return true;
    }
    return WriteFile(path, writer.Bytes());
}

bool MakeOpening(const std::filesystem::path& path) {
    velmora::CTheoraWriter::CSettings settings;
    settings.width = kOpeningWidth;
    settings.height = kOpeningHeight;
    settings.fpsNumerator = kOpeningFps;
    settings.quality = 40;
    // One key frame every 24 frames, which is once a second at 24 fps, or 3 over the 72-frame
    // movie.
    settings.keyFrameInterval = kOpeningFps;
    velmora::CTheoraWriter writer(settings);
    if (writer.Start())
        return true;
    // One buffer of 384 * 216 * 4 = 331,776 bytes is reused for every frame.
    std::vector<std::uint8_t> picture(std::size_t(kOpeningWidth) * kOpeningHeight * 4);
    for (int frame = 0; frame < kOpeningFrames; ++frame) {
        DrawOpening(frame, picture);
        // The second argument is the row stride: 384 * 4 = 1536 bytes.
        if (writer.AddFrame(picture.data(), std::size_t(kOpeningWidth) * 4))
            return true;
    }
    // Finish must succeed before the bytes are written; if it fails, WriteFile is not reached.
    return writer.Finish() || WriteFile(path, writer.Bytes());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-video OUT_DIR\n");
        return 1;
    }
    // Both videos go under OUT_DIR/video; each maker creates the folder if it is missing.
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "video";
    int failures = 0;
    using CMaker = bool (*)(const std::filesystem::path&);
    // Each entry pairs a file name with its maker, and every maker returns true on failure.
    const std::pair<const char*, CMaker> videos[] = {{"sparkle.mja", MakeSparkle}, {"opening.ogv", MakeOpening}};
    for (const auto& [name, make] : videos) {
        // A failed video is reported and counted, and the next one is still made.
        if (make(out / name)) {
            std::fprintf(stderr, "velmora-demo-video: cannot write %s\n", (out / name).c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
