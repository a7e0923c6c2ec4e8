// PNG coding through libpng's simplified interface, with errors kept inside the decoder.
#include "text/GlyphImage.h"

#include <png.h>

#include <cstring>

namespace velmora {

namespace {

GlyphImageDecoder& Decoder() {
    static GlyphImageDecoder decoder = DecodePng;
    return decoder;
}

// Images larger than this are refused before any pixel memory is taken.
constexpr std::size_t kMaxImageBytes = std::size_t(64) << 20;

} // namespace

void SetGlyphImageDecoder(GlyphImageDecoder decoder) {
    Decoder() = std::move(decoder);
}

bool DecodeGlyphImage(const std::uint8_t* data, std::size_t size, CDecodedImage& out) {
    if (!data || size == 0 || !Decoder())
        return true;
    return Decoder()(data, size, out);
}

bool DecodePng(const std::uint8_t* data, std::size_t size, CDecodedImage& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return true;
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    const std::size_t bytes = PNG_IMAGE_SIZE(image);
    if (image.width == 0 || image.height == 0 || image.width > kMaxGlyphImageSide ||
        image.height > kMaxGlyphImageSide || bytes > kMaxImageBytes) {
        png_image_free(&image);
        return true;
    }
    std::vector<std::uint8_t> pixels(bytes);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return true;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.hasAlpha = hasAlpha;
    out.bgra = std::move(pixels);
    return false;
}

bool EncodePng(ISurface& surface, std::vector<std::uint8_t>& out) {
    if (surface.GetBytesPerPixel() != 4 || surface.GetWidth() <= 0 || !surface.GetLine(0))
        return true;
    auto write = [&](png_alloc_size_t& length) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(surface.GetWidth());
        image.height = static_cast<png_uint_32>(surface.GetHeight());
        image.format = PNG_FORMAT_BGRA;
        return png_image_write_to_memory(&image, out.data(), &length, 0, surface.GetLine(0), surface.GetPitch(),
                                         nullptr) != 0;
    };
    // Pages are 512 x 512: start the buffer at 100 KiB, as most pages compress below that.
    out.assign(102400, 0);
    png_alloc_size_t length = out.size();
    if (!write(length)) {
        // A buffer too small reports the size it needs.
        if (length <= out.size())
            return true;
        out.assign(length, 0);
        if (!write(length))
            return true;
    }
    out.resize(length);
    return false;
}

} // namespace velmora
