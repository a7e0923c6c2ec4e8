// Y'CbCr -> B, G, R, A conversion tables and the row loops that use them.
#include "sound/video/YCbCr.h"

#include <cstring>

namespace velmora {

// Each table maps one 8-bit chroma value to its share of one colour channel, scaled by 65536 so
// that the header's BT.601 factors stay integers. Pixel adds the looked-up terms to Y' and clamps
// the sum.
CYCbCrTables::CYCbCrTables() {
    for (int i = 0; i < 256; ++i) {
        // 91881 is 1.402 × 65536, and adding 32768 before the shift rounds the result. Cr 255
        // gives (127 × 91881 + 32768) >> 16 = 178, while Cr 0 gives -179.
        m_rFromCr[i] = ((i - 128) * 91881 + 32768) >> 16;
        m_gFromCb[i] = (128 - i) * 22553 + 32768; // kept in 16.16 until both chroma terms are summed
        m_gFromCr[i] = (128 - i) * 46802;
        m_bFromCb[i] = ((i - 128) * 116130 + 31744) >> 16;
    }
    // The clamp table spans -512 to 767, wider than any Y' plus chroma sum, so Pixel clamps with
    // one lookup. Y' 255 plus 178 reads index 945 and yields 255.
    for (int v = -kClampBias; v < int(m_clamp.size()) - kClampBias; ++v)
        m_clamp[v + kClampBias] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The function-local static is built on the first call only, and C++ runs its initialiser once
// even when first calls race.
const CYCbCrTables& CYCbCrTables::Get() {
    static const CYCbCrTables tables;
    return tables;
}

void ConvertToBgra(const CYCbCrPicture& picture, std::uint8_t* out, std::size_t pitch) {
    const CYCbCrTables& tables = CYCbCrTables::Get();
    for (int row = 0; row < picture.height; ++row) {
        const int y = picture.y + row;
        // With the 4:2:0 shift of 1, luma rows 4 and 5 both read chroma row 2.
        const int cy = y >> picture.chromaShiftY;
        // Rows are found from the plane bases and strides with picture.y added. The picture.x
        // offset is applied per column through x.
        const std::uint8_t* luma = picture.planes[0] + std::ptrdiff_t(y) * picture.strides[0];
        const std::uint8_t* cb = picture.planes[1] + std::ptrdiff_t(cy) * picture.strides[1];
        const std::uint8_t* cr = picture.planes[2] + std::ptrdiff_t(cy) * picture.strides[2];
        std::uint8_t* pixel = out + std::size_t(row) * pitch;
        for (int column = 0; column < picture.width; ++column, pixel += 4) {
            const int x = picture.x + column;
            const int cx = x >> picture.chromaShiftX;
            tables.Pixel(luma[x], cb[cx], cr[cx], pixel);
            // Pixel writes only three bytes, so alpha is set here.
            pixel[3] = 255;
        }
    }
}

// Unlike ConvertToBgra, this takes no pitch: output rows are packed exactly width bytes apart.
void CopyLuma(const CYCbCrPicture& picture, std::uint8_t* out) {
    for (int row = 0; row < picture.height; ++row) {
        const std::uint8_t* luma = picture.planes[0] + std::ptrdiff_t(picture.y + row) * picture.strides[0];
        std::memcpy(out + std::size_t(row) * std::size_t(picture.width), luma + picture.x, std::size_t(picture.width));
    }
}

} // namespace velmora
