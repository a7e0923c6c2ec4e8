// JPEG decoding with an error manager that ends the decode instead of the process.
#include "render/Jpg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "render/ISurface.h"

namespace velmora {

namespace {

// `base` comes first because libjpeg's err pointer points at it. Casting that pointer back to the
// whole struct is how the handlers reach `jump`.
struct CErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg's error exit must not return. The longjmp resumes at the setjmp in DecodeRows, which
// reports failure; the CDecompressor destructor frees libjpeg's state afterwards.
[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<CErrorManager*>(info->err)->jump, 1);
}

// Level -1 marks a warning, and JWRN_JPEG_EOF is the warning libjpeg raises when the data ends
// early.
void OnMessage(j_common_ptr info, int level) {
    // A truncated file would otherwise be completed with gray; it is an error here. Other warnings are quiet.
    if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF)
        std::longjmp(reinterpret_cast<CErrorManager*>(info->err)->jump, 1);
}

// A progressive file may hold any number of scans, each of which walks the whole coefficient buffer: thousands of
// empty scans cost minutes. Real encoders write about ten.
constexpr int kMaxScans = 256;
// A file this much smaller than its pixel count cannot really encode them (even one flat colour takes more than a
// bit per 8x8 block); a larger picture over a tiny body is refused before its buffers are allocated.
constexpr unsigned long long kMaxPixelsPerByte = 1024;
// Images of at most 1 << 20 pixels skip the ratio check, so small pictures in tiny files still
// load.
constexpr unsigned long long kPixelsAlwaysAllowed = 1u << 20;

// The monitor is also called for compressors, which have no scan number, so it returns for them.
void OnProgress(j_common_ptr info) {
    if (!info->is_decompressor)
        return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        std::longjmp(reinterpret_cast<CErrorManager*>(info->err)->jump, 1);
}

// The error and progress hooks must be in place before jpeg_create_decompress, which may already
// report errors. Copying is deleted because m_info holds pointers to m_errors.base and m_progress
// inside this object.
class CDecompressor {
public:
    CDecompressor() {
        m_info.err = jpeg_std_error(&m_errors.base);
        m_errors.base.error_exit = OnError;
        m_errors.base.emit_message = OnMessage;
        jpeg_create_decompress(&m_info);
        m_progress.progress_monitor = OnProgress;
        m_info.progress = &m_progress;
    }
    ~CDecompressor() { jpeg_destroy_decompress(&m_info); }
    CDecompressor(const CDecompressor&) = delete;
    CDecompressor& operator=(const CDecompressor&) = delete;

    jpeg_decompress_struct m_info{};
    CErrorManager m_errors{};
    jpeg_progress_mgr m_progress{};
};

// The FF D8 start-of-image marker lets data that is not JPEG fail before libjpeg is called.
bool StartsLikeJpeg(std::span<const std::uint8_t> data) {
    return data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

// Decodes into rows given by rowAt(y); every libjpeg call that can longjmp happens in this frame.
template <typename RowAt>
bool DecodeRows(CDecompressor& decoder, std::span<const std::uint8_t> data, J_COLOR_SPACE outSpace, int& outWidth,
                int& outHeight, int& outComponents, const RowAt& rowAt, bool (*prepare)(void*, int, int, int),
                void* context) {
    jpeg_decompress_struct& info = decoder.m_info;
    // setjmp returns nonzero when a handler jumps back, and the decode then reports failure.
    if (setjmp(decoder.m_errors.jump))
        return true;
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return true;
    const unsigned long long pixels = static_cast<unsigned long long>(info.image_width) * info.image_height;
    // For 8000x8000 (64M pixels), 64M / 1024 is 62500. A 40000-byte file is refused, and a
    // 100000-byte one goes on.
    if (pixels > kPixelsAlwaysAllowed && pixels / kMaxPixelsPerByte > data.size())
        return true;
    outWidth = int(info.image_width);
    outHeight = int(info.image_height);
    outComponents = info.num_components;
    // Only gray, YCbCr and RGB sources are accepted; any other colour space fails. outComponents
    // then gives the decoded channel count, 1 or 3.
    if (info.jpeg_color_space == JCS_GRAYSCALE)
        outComponents = 1;
    else if (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB)
        outComponents = 3;
    else
        return true;
    // JCS_UNKNOWN lets the source decide: gray stays one byte a pixel, and colour is written as
    // four bytes B, G, R, X to match the 32-bit surface formats.
    info.out_color_space = outSpace == JCS_UNKNOWN ? (outComponents == 1 ? JCS_GRAYSCALE : JCS_EXT_BGRX) : outSpace;
    // Runs after the header and before decompression starts, so the target is sized before any row
    // pointer is asked for.
    if (prepare(context, outWidth, outHeight, outComponents))
        return true;
    if (!jpeg_start_decompress(&info))
        return true;
    JSAMPROW rows[16];
    // Up to 16 rows are requested at a time, and libjpeg may deliver fewer. The next batch starts
    // from output_scanline, and a call that delivers none is a failure, so the loop cannot spin.
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION batch = std::min<JDIMENSION>(16, info.output_height - first);
        for (JDIMENSION i = 0; i < batch; ++i)
            rows[i] = rowAt(int(first + i));
        if (jpeg_read_scanlines(&info, rows, batch) == 0)
            return true;
    }
    jpeg_finish_decompress(&info);
    return false;
}

struct CMainContext {
    ISurface* surface;
    bool withAlpha;
    int alphaWidth;
    int alphaHeight;
    // Set only after PrepareMain locks the surface, so Decode knows whether a failed decode must
    // unlock it.
    bool locked;
};

// A colour main image becomes format 1, or format 2 with alpha. A gray main image is accepted only
// without alpha. With alpha, the sizes must equal the alpha image's.
bool PrepareMain(void* context, int width, int height, int components) {
    auto* main = static_cast<CMainContext*>(context);
    int format;
    if (components == 3)
        format = main->withAlpha ? kFormatAlpha : kFormatOpaque;
    else if (components == 1 && !main->withAlpha)
        format = kFormatGray;
    else
        return true;
    if (main->withAlpha && (width != main->alphaWidth || height != main->alphaHeight))
        return true;
    if (!IsAcceptableImageSize(width, height, format))
        return true;
    if (main->surface->Create(width, height, format, false))
        return true;
    // Stays locked through decoding and the alpha copy; Decode unlocks on both success and
    // failure.
    main->surface->Lock();
    main->locked = true;
    return false;
}

struct CAlphaContext {
    std::vector<std::uint8_t>* buffer;
};

bool PrepareAlpha(void* context, int width, int height, int) {
    auto* alpha = static_cast<CAlphaContext*>(context);
    if (!IsAcceptableImageSize(width, height, kFormatGray))
        return true;
    const std::size_t size = std::size_t(width) * std::size_t(height);
    if (alpha->buffer->size() < size)
        alpha->buffer->resize(size);
    return false;
}

} // namespace

void CJpg::GetExtensions(std::vector<std::string>& outExtensions) const {
    // Both letter cases are listed because CImageLoaders matches extensions case-sensitively.
    outExtensions = {"jpg", "jpeg", "JPG", "JPEG"};
}

bool CJpg::Load(ISurface& surface, std::span<const std::uint8_t> data) {
    return Decode(surface, data);
}

// The alpha image is decoded first, so PrepareMain can compare its size with the main header.
bool CJpg::Decode(ISurface& surface, std::span<const std::uint8_t> data, std::span<const std::uint8_t> alpha) {
    if (!StartsLikeJpeg(data))
        return true;
    int alphaWidth = 0, alphaHeight = 0;
    const bool withAlpha = !alpha.empty();
    if (withAlpha) {
        if (!StartsLikeJpeg(alpha))
            return true;
        CDecompressor decoder;
        CAlphaContext context{&m_alpha};
        int components = 0;
        // The row lambda reads alphaWidth by reference. DecodeRows sets it through outWidth before
        // asking for any row.
        const bool failed = DecodeRows(
            decoder, alpha, JCS_GRAYSCALE, alphaWidth, alphaHeight, components,
            [&](int y) { return m_alpha.data() + std::size_t(y) * std::size_t(alphaWidth); }, PrepareAlpha, &context);
        if (failed)
            return true;
    }
    CDecompressor decoder;
    CMainContext context{&surface, withAlpha, alphaWidth, alphaHeight, false};
    int width = 0, height = 0, components = 0;
    // With alpha the output is BGRA, and its fourth byte is overwritten below; without alpha,
    // PrepareMain picks format 0 or 1.
    const bool failed = DecodeRows(
        decoder, data, withAlpha ? JCS_EXT_BGRA : JCS_UNKNOWN, width, height, components,
        [&](int y) { return surface.GetLine(y); }, PrepareMain, &context);
    if (failed) {
        if (context.locked)
            surface.Unlock();
        return true;
    }
    if (withAlpha) {
        // The alpha buffer is tightly packed at the main image's width, which PrepareMain ensured
        // equals the alpha width.
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = surface.GetLine(y);
            const std::uint8_t* source = m_alpha.data() + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x)
                row[std::size_t(x) * 4 + 3] = source[x];
        }
    }
    surface.Unlock();
    return false;
}

} // namespace velmora
