// Decoding a 1920 x 1080 RGBA PNG and a 1920 x 1080 JPEG through the engine's loaders, side by side with libpng's
// and libjpeg's own decode of the same bytes into a plain buffer.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "render/Jpg.h"
#include "render/Png.h"
#include "render/Surface.h"

using namespace velmora;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A picture with smooth areas, edges and some noise, so that neither codec has it too easy.
void Paint(std::uint8_t* pixel, int x, int y, int channels) {
    // The noise state persists across calls. Whichever image is painted second continues the
    // sequence, so the two images get different noise.
    static std::uint32_t noise = 12345;
    noise = noise * 1103515245u + 12345u;
    // The top 4 bits of the state give noise from 0 to 15.
    const int n = int(noise >> 28);
    pixel[0] = std::uint8_t((x * 255) / kWidth + n);
    pixel[1] = std::uint8_t((y * 255) / kHeight);
    // 64-pixel checker squares of 0 or 160, plus the noise.
    pixel[2] = std::uint8_t(((x / 64 + y / 64) % 2) * 160 + n);
    // Alpha is written only for four-channel pixels, as a diagonal ramp 255 - (x + y) % 256.
    if (channels == 4)
        pixel[3] = std::uint8_t(255 - (x + y) % 256);
}

// Built once, on the first call. Returns an empty vector when the surface cannot be created.
const std::vector<std::uint8_t>& PngFile() {
    static const std::vector<std::uint8_t> file = [] {
        CSurface surface;
        if (surface.Create(kWidth, kHeight, kFormatAlpha, false))
            return std::vector<std::uint8_t>();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                Paint(surface.GetLine(y) + x * 4, x, y, 4);
        // Written with libpng's default filters, as an image tool would.
        std::vector<std::uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // Each compressed chunk is appended to out. No flush callback is set.
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t length) {
                auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
                v->insert(v->end(), data, data + length);
            },
            nullptr);
        // 8 bits per channel, RGBA and non-interlaced, matching the four bytes per pixel painted
        // into the surface rows.
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < kHeight; ++y)
            png_write_row(png, surface.GetLine(y));
        png_write_end(png, info);
        // out keeps the encoded bytes after the write struct is destroyed.
        png_destroy_write_struct(&png, &info);
        return out;
    }();
    return file;
}

const std::vector<std::uint8_t>& JpegFile() {
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                Paint(&rgb[(std::size_t(y) * kWidth + x) * 3], x, y, 3);
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // libjpeg allocates buffer and sets size during compression, so the bytes are copied out
        // and buffer is freed afterwards.
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = kWidth;
        info.image_height = kHeight;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        // next_scanline advances by one for each row written.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = &rgb[std::size_t(info.next_scanline) * kWidth * 3];
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        std::vector<std::uint8_t> out(buffer, buffer + size);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return out;
    }();
    return file;
}

// Read position in the PNG bytes, shared with the read callback through the io pointer.
struct CCursor {
    const std::uint8_t* data;
    std::size_t offset;
};

void BM_PngLibpngIntoPlainBuffer(benchmark::State& state) {
    const auto& file = PngFile();
    for (auto _ : state) {
        // The pixel buffer is allocated inside the timed loop, as it is for the engine loader's
        // new surface.
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        CCursor cursor{file.data(), 0};
        png_set_read_fn(png, &cursor, [](png_structp p, png_bytep out, png_size_t length) {
            auto* c = static_cast<CCursor*>(png_get_io_ptr(p));
            // Copies the requested length from the current offset, then advances the offset by
            // that length.
            std::memcpy(out, c->data + c->offset, length);
            c->offset += length;
        });
        png_read_info(png, info);
        // Swaps red and blue so rows come out in B, G, R, A order.
        png_set_bgr(png);
        // libpng needs this call after setting transformations and before reading rows.
        png_read_update_info(png, info);
        std::vector<png_bytep> rows(kHeight);
        for (int y = 0; y < kHeight; ++y)
            rows[y] = &pixels[std::size_t(y) * kWidth * 4];
        png_read_image(png, rows.data());
        png_read_end(png, info);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PngLibpngIntoPlainBuffer)->Unit(benchmark::kMillisecond);

// The loader object is reused across iterations, while each iteration decodes into a fresh
// surface.
void BM_PngLoader(benchmark::State& state) {
    const auto& file = PngFile();
    CPng loader;
    for (auto _ : state) {
        CSurface surface;
        // A nonzero result marks the run as failed, but the loop keeps going.
        if (loader.Load(surface, file))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(surface.GetLine(0));
    }
}
BENCHMARK(BM_PngLoader)->Unit(benchmark::kMillisecond);

void BM_JpegLibjpegIntoPlainBuffer(benchmark::State& state) {
    const auto& file = JpegFile();
    for (auto _ : state) {
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // JCS_EXT_BGRX is a libjpeg-turbo extension. It writes B, G, R and one unused byte per
        // pixel, matching the four-byte stride of pixels.
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = &pixels[std::size_t(info.output_scanline) * kWidth * 4];
            // One scanline per call, written at the row given by output_scanline.
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_JpegLibjpegIntoPlainBuffer)->Unit(benchmark::kMillisecond);

void BM_JpegLoader(benchmark::State& state) {
    const auto& file = JpegFile();
    CJpg loader;
    for (auto _ : state) {
        CSurface surface;
        if (loader.Load(surface, file))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(surface.GetLine(0));
    }
}
BENCHMARK(BM_JpegLoader)->Unit(benchmark::kMillisecond);

} // namespace
