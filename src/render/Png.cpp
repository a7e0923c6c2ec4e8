// PNG decoding straight into surface rows, and encoding with text chunks.
#include "render/Png.h"

#include <png.h>

#include <cstring>

#include "render/ISurface.h"

namespace velmora {

namespace {

// The input bytes and how far libpng's read callback has consumed them. ReadFromMemory checks
// every read first, so offset never passes size.
struct CReadCursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

// Hands libpng the next `length` bytes. Comparing against size - offset, rather than computing
// offset + length, cannot overflow. A short read calls png_error, which goes through OnError back
// to the setjmp in Decode, so Load returns true.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* cursor = static_cast<CReadCursor*>(png_get_io_ptr(png));
    if (length > cursor->size - cursor->offset)
        png_error(png, "truncated");
    std::memcpy(out, cursor->data + cursor->offset, length);
    cursor->offset += length;
}

// Appends each block libpng emits to the vector that SaveWithText passed as the io pointer, so the
// whole file builds up in memory.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is a vector with no buffering of its own, so a flush has nothing to do.
void FlushNothing(png_structp) {}

// Errors leave through libpng's longjmp without a word (the caller reports the failure); warnings (damaged
// ancillary chunks and the like) are dropped.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    // Returns to the setjmp in Decode or Encode, which then reports failure by returning true.
    png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

// Sets up the transformations for the image's colour type and depth; the surface format, or -1 when refused.
int ChooseTransformations(png_structp png, png_infop info) {
    // Sixteen-bit samples are cut to 8 and the channel order is swapped to B, G, R before the
    // colour type is looked at. Gray gets one byte per pixel. RGB gets a 0xFF filler byte after
    // each pixel. A palette is expanded to RGB, and its tRNS chunk, if present, becomes real
    // alpha, so such a file loads as kFormatAlpha. Gray with alpha is widened to RGB while keeping
    // its alpha.
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16)
        png_set_strip_16(png);
    png_set_bgr(png);
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        return kFormatGray;
    case PNG_COLOR_TYPE_RGB:
        if (depth != 8 && depth != 16)
            return -1;
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        return kFormatOpaque;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_palette_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(png);
            return kFormatAlpha;
        }
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        return kFormatOpaque;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        return kFormatAlpha;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return depth == 8 || depth == 16 ? kFormatAlpha : -1;
    default:
        return -1;
    }
}

// Everything that can longjmp happens here; the caller owns the libpng structures. Only trivially destructible
// state lives in frames that a longjmp can skip.
bool Decode(png_structp png, png_infop info, ISurface& surface, std::vector<png_bytep>& rows) {
    // Any png_error raised by the calls below lands here with a nonzero value. Decode then returns
    // true and Load frees the structures.
    if (setjmp(png_jmpbuf(png)))
        return true;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int format = ChooseTransformations(png, info);
    if (format < 0 || !IsAcceptableImageSize(width, height, format))
        return true;
    // Makes png_read_image run every interlace pass, so an interlaced image still fills each row
    // completely.
    png_set_interlace_handling(png);
    // Applies the transformations chosen above, so that png_get_rowbytes reports the size of the
    // transformed rows.
    png_read_update_info(png, info);
    // The row size libpng will write must be exactly the surface's pitch.
    if (png_get_rowbytes(png, info) != png_size_t(width) * png_size_t(BytesPerPixelOf(format)))
        return true;
    if (surface.Create(int(width), int(height), format, false))
        return true;
    surface.Lock();
    // The row pointers aim straight at the surface's lines, so libpng decodes into the surface
    // with no intermediate buffer. The vector belongs to the caller because a longjmp would skip
    // its destructor.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = surface.GetLine(int(y));
    png_read_image(png, rows.data());
    // Reads the chunks that follow the image data, so text chunks placed after the pixels also
    // reach png_get_text in Load.
    png_read_end(png, info);
    surface.Unlock();
    return false;
}

bool Encode(png_structp png, png_infop info, ISurface& surface, const CPngText& text, std::vector<png_text>& chunks,
            std::vector<png_bytep>& rows) {
    // The write-side counterpart of Decode's setjmp. Errors in any of the libpng calls below
    // return true from here.
    if (setjmp(png_jmpbuf(png)))
        return true;
    const int format = surface.GetFormat();
    // Gray and opaque surfaces map to their own colour types. Any other format is written as RGBA.
    const int colorType = format == kFormatGray     ? PNG_COLOR_TYPE_GRAY
                          : format == kFormatOpaque ? PNG_COLOR_TYPE_RGB
                                                    : PNG_COLOR_TYPE_RGB_ALPHA;
    // Rows are written unfiltered, which trades file size for encoding speed.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(surface.GetWidth()), png_uint_32(surface.GetHeight()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Each chunk points into the strings held by the caller's map, which outlive the write.
    // Because of the longjmp, chunks live in a vector owned by the caller.
    chunks.resize(text.size());
    std::size_t i = 0;
    for (const auto& [keyword, value] : text) {
        png_text& chunk = chunks[i++];
        // Clears the fields not set below, such as the language tags, so libpng sees them empty.
        std::memset(&chunk, 0, sizeof chunk);
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(keyword.c_str());
        chunk.text = const_cast<char*>(value.c_str());
        chunk.text_length = value.size();
    }
    if (!chunks.empty())
        png_set_text(png, info, chunks.data(), int(chunks.size()));
    // The header and text chunks are written before the pixel transformations are set. Those
    // transformations affect only the rows written afterwards.
    png_write_info(png, info);
    png_set_bgr(png);
    if (format == kFormatOpaque)
        png_set_filler(png, 0, PNG_FILLER_AFTER); // drops the fourth byte on writing
    surface.Lock();
    rows.resize(std::size_t(surface.GetHeight()));
    for (int y = 0; y < surface.GetHeight(); ++y)
        rows[std::size_t(y)] = surface.GetLine(y);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    surface.Unlock();
    return false;
}

} // namespace

// Both cases are listed, so a match on the extension needs no case folding.
void CPng::GetExtensions(std::vector<std::string>& outExtensions) const {
    outExtensions = {"png", "PNG"};
}

bool CPng::Load(ISurface& surface, std::span<const std::uint8_t> data) {
    // A cheap check before libpng is involved: the 8-byte signature, then "IHDR" at byte 12, after
    // the first chunk's 4-byte length. Sixteen bytes is the least input that holds both.
    if (data.size() < 16 || png_sig_cmp(data.data(), 0, 8) != 0 || std::memcmp(data.data() + 12, "IHDR", 4) != 0)
        return true;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, IgnoreWarning);
    if (png == nullptr)
        return true;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return true;
    }
    // The cursor lives on this frame, and libpng reads through the pointer to it until
    // png_destroy_read_struct.
    CReadCursor cursor{data.data(), data.size(), 0};
    png_set_read_fn(png, &cursor, ReadFromMemory);
    std::vector<png_bytep> rows;
    const bool failed = Decode(png, info, surface, rows);
    // Text is gathered only on success, so a failed load leaves m_text holding the previous
    // image's chunks.
    if (!failed) {
        m_text.clear();
        png_textp text = nullptr;
        const int count = png_get_text(png, info, &text, nullptr);
        for (int i = 0; i < count; ++i)
            m_text[text[i].key] = text[i].text != nullptr ? std::string(text[i].text) : std::string();
    }
    // Reached on both paths, because Decode always returns normally, even after a longjmp. The
    // structures are freed exactly once here.
    png_destroy_read_struct(&png, &info, nullptr);
    return failed;
}

// An empty surface, or one whose format has no byte size, is refused before any libpng structure
// is made.
bool CPng::SaveWithText(ISurface& surface, const CPngText& text, std::vector<std::uint8_t>& outPng) {
    outPng.clear();
    if (surface.GetWidth() <= 0 || surface.GetHeight() <= 0 || BytesPerPixelOf(surface.GetFormat()) == 0)
        return true;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, IgnoreWarning);
    if (png == nullptr)
        return true;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return true;
    }
    png_set_write_fn(png, &outPng, WriteToVector, FlushNothing);
    std::vector<png_text> chunks;
    std::vector<png_bytep> rows;
    const bool failed = Encode(png, info, surface, text, chunks, rows);
    png_destroy_write_struct(&png, &info);
    // A failure partway through may already have appended bytes, so the output is cleared rather
    // than left half-written.
    if (failed)
        outPng.clear();
    return failed;
}

} // namespace velmora
