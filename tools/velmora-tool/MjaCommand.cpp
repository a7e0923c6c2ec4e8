// velmora-tool mja: writes an .mja video from numbered JPEG or PNG frames, with an optional folder of alpha frames
// whose luminance becomes the transparency.
#include "Command.h"

#include "render/Jpg.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "sound/video/JpegEncoder.h"
#include "sound/video/MjaWriter.h"
#include "variables/DecimalText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace velmora::tool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: velmora-tool mja [--quality N] OUT.mja FPS COLOUR_DIR [ALPHA_DIR]";

using CBytes = std::vector<std::uint8_t>;

// Lower-cases ASCII letters only, so ".PNG" and ".Jpg" match the extension checks in ListFrames.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The picture files of a folder in the order of the number in their names (the last run of digits); true on
// failure with the reason in outError.
bool ListFrames(const fs::path& folder, std::vector<fs::path>& outFrames, std::string& outError) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        outError = "not a folder: " + folder.string();
        return true;
    }
    std::map<unsigned long long, fs::path> numbered;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string extension = Lower(entry.path().extension().string());
        // Folders, other files and other extensions are passed over silently rather than treated
        // as errors.
        if (!entry.is_regular_file(ec) || (extension != ".png" && extension != ".jpg" && extension != ".jpeg"))
            continue;
        const std::string stem = entry.path().stem().string();
        // The search runs backwards, so it finds the last digit of the stem. From "shot12_0007" it
        // takes "0007", giving the number 7, so a digit run earlier in the name does not count.
        const auto last = std::find_if(stem.rbegin(), stem.rend(), [](unsigned char c) { return std::isdigit(c); });
        if (last == stem.rend()) {
            outError = "a frame without a number in its name: " + entry.path().string();
            return true;
        }
        const auto first = std::find_if(last, stem.rend(), [](unsigned char c) { return !std::isdigit(c); });
        const std::string digits(first.base(), last.base());
        // Eighteen digits always fit an unsigned long long, so stoull below cannot overflow.
        if (digits.size() > 18) {
            outError = "a frame number too long: " + entry.path().string();
            return true;
        }
        // Leading zeros are ignored by the number, so "f01.png" and "f1.png" both count as 1 and
        // are reported as a clash.
        const auto [at, added] = numbered.emplace(std::stoull(digits), entry.path());
        if (!added) {
            outError = "two frames numbered " + digits + ": " + at->second.string() + " and " + entry.path().string();
            return true;
        }
    }
    // ec is the same error code the iteration reported through, so a read error partway through
    // the folder is caught here.
    if (ec) {
        outError = "cannot read the folder " + folder.string() + ": " + ec.message();
        return true;
    }
    if (numbered.empty()) {
        outError = "no .png, .jpg or .jpeg frames in " + folder.string();
        return true;
    }
    // The map is ordered by number, so frames come out ascending. Gaps such as 1, 2, 5 are
    // allowed.
    for (auto& [number, path] : numbered)
        outFrames.push_back(std::move(path));
    return false;
}

// A JPEG for one frame: JPEG files as they are (after checking that they decode), PNG files encoded, colour
// frames with three components and alpha frames with one. True on failure.
bool FrameJpeg(const fs::path& path, bool alpha, const CJpegEncoder& encoder, CBytes& outJpeg, std::string& outError) {
    std::ifstream in(path, std::ios::binary);
    const CBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CSurface surface;
    // JPEG data starts with the bytes FF D8. Anything else is tried as PNG.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        // CJpg::Decode returns true on failure. A JPEG is only decoded to check it, and its bytes
        // are used unchanged. A JPEG alpha frame is therefore not re-encoded as one component.
        if (CJpg().Decode(surface, bytes)) {
            outError = "not a readable JPEG image: " + path.string();
            return true;
        }
        outJpeg = bytes;
        return false;
    }
    CPng png;
    if (png.Load(surface, bytes)) {
        outError = "not a readable PNG or JPEG image: " + path.string();
        return true;
    }
    // Both encoders return true on failure. A PNG alpha frame is encoded with one component and a
    // colour frame with three.
    if (alpha ? encoder.EncodeGray(surface, outJpeg) : encoder.EncodeColour(surface, outJpeg)) {
        outError = "cannot encode " + path.string();
        return true;
    }
    return false;
}

} // namespace

int RunMja(const TArguments& arguments) {
    COptions options;
    std::string error;
    if (ParseOptions(arguments, {"--quality"}, options, error))
        return Fail(error);
    if (options.positional.size() != 3 && options.positional.size() != 4)
        return Fail(kUsage);
    // Only --quality is accepted, so each value is a quality; if it is given twice, the last one
    // wins.
    int quality = 90;
    for (const auto& [name, value] : options.values) {
        quality = ParseDecimal(value);
        if (quality < 1 || quality > 100)
            return Fail("quality must be 1-100: " + value);
    }
    const std::string out = options.positional[0];
    const int fps = ParseDecimal(options.positional[1]);
    // The round trip through to_string rejects anything not written as a plain whole number. For
    // example, "30.0", "+30", "030" and "abc" all fail.
    if (fps <= 0 || std::to_string(fps) != options.positional[1])
        return Fail("frames per second must be a whole number above 0: " + options.positional[1]);
    const bool withAlpha = options.positional.size() == 4;
    std::vector<fs::path> colours, alphas;
    // The alpha folder is only listed when the colour folder listed without error, and error then
    // holds the first failure.
    if (ListFrames(options.positional[2], colours, error) ||
        (withAlpha && ListFrames(options.positional[3], alphas, error)))
        return Fail(error);
    // Colour and alpha frames are paired by position in their sorted lists, not by equal numbers.
    if (withAlpha && alphas.size() != colours.size())
        return Fail(std::to_string(colours.size()) + " colour frames but " + std::to_string(alphas.size()) +
                    " alpha frames");

    const CJpegEncoder encoder(quality);
    CMjaWriter writer(std::uint32_t(fps), withAlpha);
    // The checking decoder and its surface are reused for every frame. After each decode, decoded
    // holds the current frame's size.
    CJpg check;
    CSurface decoded;
    int width = 0, height = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        CBytes colour, alpha;
        if (FrameJpeg(colours[i], false, encoder, colour, error) ||
            (withAlpha && FrameJpeg(alphas[i], true, encoder, alpha, error)))
            return Fail(error);
        // The pair must decode as the engine will decode it.
        if (check.Decode(decoded, colour, alpha))
            return Fail("frame " + colours[i].filename().string() +
                        (withAlpha ? ": the colour and alpha images do not fit together (sizes differ, or the "
                                     "colour JPEG is grayscale)"
                                   : ": cannot be decoded"));
        // The first frame fixes the size that every later frame must match.
        if (i == 0) {
            width = decoded.GetWidth();
            height = decoded.GetHeight();
        } else if (decoded.GetWidth() != width || decoded.GetHeight() != height) {
            return Fail("frame " + colours[i].filename().string() + " is " + std::to_string(decoded.GetWidth()) + "x" +
                        std::to_string(decoded.GetHeight()) + ", the first frame " + std::to_string(width) + "x" +
                        std::to_string(height));
        }
        // AddFrame returns true when the writer refuses the frame.
        if (writer.AddFrame(colour, alpha))
            return Fail("frame " + colours[i].filename().string() + " is too large");
    }
    // Nothing is written until every frame has passed, so a failure above leaves no output file.
    if (writer.Write(out))
        return Fail("cannot write " + out);
    std::printf("%s: %zu frames of %dx%d at %d fps%s\n", out.c_str(), writer.FrameCount(), width, height, fps,
                withAlpha ? " with alpha" : "");
    return 0;
}

} // namespace velmora::tool
