// JPEG encoding with an error manager that ends the encode instead of the process.
#include "sound/video/JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "render/ISurface.h"

namespace velmora {

namespace {

// libjpeg hands back only the jpeg_error_mgr pointer. base comes first so OnError can cast that
// pointer to the whole struct and reach the jump buffer.
struct CErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's default exit: it jumps back into Compress, which then returns failure.
[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<CErrorManager*>(info->err)->jump, 1);
}

// Warnings and trace messages are dropped.
void Quiet(j_common_ptr, int) {}

// Owns the compress struct and the buffer that jpeg_mem_dest allocates. The destructor releases
// both whether or not the encode finished.
struct CCompressor {
    CCompressor() {
        // The error handlers are set before jpeg_create_compress, as libjpeg expects the err field
        // filled first.
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = OnError;
        errors.base.emit_message = Quiet;
        jpeg_create_compress(&info);
    }
    ~CCompressor() {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    CCompressor(const CCompressor&) = delete;
    CCompressor& operator=(const CCompressor&) = delete;

    jpeg_compress_struct info{};
    CErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Every libjpeg call that can longjmp happens in this frame; `row` gives a scanline in the input colour space.
bool Compress(CCompressor& compressor, int width, int height, J_COLOR_SPACE input, int components, bool gray,
              int quality, JSAMPROW (*row)(ISurface&, int, std::vector<std::uint8_t>&), ISurface& surface) {
    // scratch outlives every row call, so a converted row stays valid while jpeg_write_scanlines
    // reads it.
    std::vector<std::uint8_t> scratch;
    jpeg_compress_struct& info = compressor.info;
    // Returns nonzero when OnError jumps back here from any libjpeg call below, which ends the
    // encode as a failure.
    if (setjmp(compressor.errors.jump))
        return true;
    jpeg_mem_dest(&info, &compressor.buffer, &compressor.size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = input;
    jpeg_set_defaults(&info);
    // Colour input is stored as one luminance component, which libjpeg converts.
    if (gray)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row(surface, int(info.next_scanline), scratch);
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    return false;
}

JSAMPROW SurfaceRow(ISurface& surface, int y, std::vector<std::uint8_t>&) {
    return surface.GetLine(y);
}

// Spreads each gray byte over B, G and R and sets the fourth byte to 255. For example, a gray
// value of 128 gives 128, 128, 128, 255.
JSAMPROW GrayAsBgrxRow(ISurface& surface, int y, std::vector<std::uint8_t>& scratch) {
    const int width = surface.GetWidth();
    scratch.resize(std::size_t(width) * 4);
    const std::uint8_t* source = surface.GetLine(y);
    for (int x = 0; x < width; ++x) {
        scratch[4 * x] = scratch[4 * x + 1] = scratch[4 * x + 2] = source[x];
        scratch[4 * x + 3] = 255;
    }
    return scratch.data();
}

} // namespace

bool CJpegEncoder::EncodeColour(ISurface& surface, std::vector<std::uint8_t>& outJpeg) const {
    return Encode(surface, false, outJpeg);
}

bool CJpegEncoder::EncodeGray(ISurface& surface, std::vector<std::uint8_t>& outJpeg) const {
    return Encode(surface, true, outJpeg);
}

bool CJpegEncoder::Encode(ISurface& surface, bool gray, std::vector<std::uint8_t>& outJpeg) const {
    const int width = surface.GetWidth(), height = surface.GetHeight();
    // Sizes outside libjpeg's limits fail before any libjpeg state is created.
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return true;
    const bool graySource = surface.GetFormat() == kFormatGray;
    CCompressor compressor;
    surface.Lock();
    bool failed;
    // Gray into gray passes through as one component. Every other case feeds four-byte BGRX rows,
    // spreading a gray source first.
    if (graySource && gray)
        failed = Compress(compressor, width, height, JCS_GRAYSCALE, 1, true, m_quality, SurfaceRow, surface);
    else
        failed = Compress(compressor, width, height, JCS_EXT_BGRX, 4, gray, m_quality,
                          graySource ? GrayAsBgrxRow : SurfaceRow, surface);
    // Reached on success and on failure alike, since Compress returns rather than throws.
    surface.Unlock();
    if (failed)
        return true;
    // outJpeg is only written on success; on failure it keeps what it held.
    outJpeg.assign(compressor.buffer, compressor.buffer + compressor.size);
    return false;
}

} // namespace velmora
