// velmora-tool compare: where and how much two pictures differ, with a picture of the differences.
#include "Command.h"

#include "render/ImageCompare.h"
#include "render/ImageLoaders.h"
#include "render/Screenshot.h"
#include "render/Surface.h"
#include "variables/DecimalText.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace velmora::tool {

namespace {

// Printed through Fail when the number of positional arguments is not two, so a wrong call exits
// with status 1.
constexpr const char* kUsage = "usage: velmora-tool compare [--tolerance N] [--diff OUT.png] EXPECTED ACTUAL";

// True on failure.
bool LoadPicture(const std::string& path, CSurface& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    // Reads the whole file into memory before decoding it; an empty file counts as a failure
    // before any loader sees it.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fresh set of default loaders is made on each call, and the loader's result is passed back
    // as the failure flag.
    return bytes.empty() || CImageLoaders::MakeDefault()->Load(out, bytes);
}

} // namespace

int RunCompare(const TArguments& arguments) {
    COptions options;
    std::string error;
    if (ParseOptions(arguments, {"--tolerance", "--diff"}, options, error))
        return Fail(error);
    if (options.positional.size() != 2)
        return Fail(kUsage);
    int tolerance = 0;
    std::string diffPath;
    // ParseOptions allows only the two options, so anything that is not --tolerance is --diff;
    // when an option is repeated, the last value wins.
    for (const auto& [name, value] : options.values) {
        // A negative tolerance is clamped to zero, so "--tolerance -5" compares exactly.
        if (name == "--tolerance")
            tolerance = std::max(0, ParseDecimal(value));
        else
            diffPath = value;
    }
    CSurface expected, actual;
    // The pairs hold pointers, so each load fills expected or actual directly; the first picture
    // that fails to load ends the command and is named in the message.
    for (auto [path, surface] : {std::pair{&options.positional[0], &expected}, {&options.positional[1], &actual}})
        if (LoadPicture(*path, *surface))
            return Fail("cannot read the picture " + *path);
    // The difference surface is made only when --diff was given; otherwise a null pointer is
    // passed to CompareImages.
    const auto picture = diffPath.empty() ? nullptr : std::make_shared<CSurface>();
    const CImageDifference difference = CompareImages(expected, actual, tolerance, picture);
    // A size mismatch is printed on stdout and exits with 1 before anything is written, so no
    // difference picture is made even when one was asked for.
    if (difference.sizeDiffers) {
        std::printf("size differs: %dx%d expected, %dx%d actual\n", expected.GetWidth(), expected.GetHeight(),
                    actual.GetWidth(), actual.GetHeight());
        return 1;
    }
    // The difference picture is written before the match test, so it is written even when the
    // pictures match.
    if (picture && WriteSurfacePng(*picture, diffPath))
        return Fail("cannot write the difference picture " + diffPath);
    if (difference.Matches()) {
        std::printf("match\n");
        return 0;
    }
    std::printf("differ: %d pixels beyond tolerance %d, largest difference %d at (%d, %d), within (%d, %d)-(%d, %d)\n",
                difference.differingPixels, tolerance, difference.largest, difference.largestX, difference.largestY,
                difference.left, difference.top, difference.right, difference.bottom);
    return 1;
}

} // namespace velmora::tool
