// Y'CbCr -> B, G, R, A conversion of decoded video pictures with fixed-point tables (BT.601 full range:
// 1.402, 0.344, 0.714, 1.772), built once per process.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

// A picture inside decoded planes: plane 0 is Y', 1 Cb, 2 Cr; chroma coordinates are the luma ones shifted right
// by the shifts (1, 1 for 4:2:0; 1, 0 for 4:2:2; 0, 0 for 4:4:4). x, y locate the picture in the planes.
struct CYCbCrPicture {
    std::array<const std::uint8_t*, 3> planes{};
    std::array<int, 3> strides{};
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int chromaShiftX = 1;
    int chromaShiftY = 1;
};

class CYCbCrTables {
public:
    static const CYCbCrTables& Get();

    // One pixel, as the tables define it.
    void Pixel(int y, int cb, int cr, std::uint8_t* outBgr) const {
        outBgr[0] = Clamp(y + m_bFromCb[cb]);
        outBgr[1] = Clamp(y + ((m_gFromCb[cb] + m_gFromCr[cr]) >> 16));
        outBgr[2] = Clamp(y + m_rFromCr[cr]);
    }
    std::uint8_t Clamp(int value) const { return m_clamp[value + kClampBias]; }

    int RFromCr(int i) const { return m_rFromCr[i]; }
    int GFromCb(int i) const { return m_gFromCb[i]; }
    int GFromCr(int i) const { return m_gFromCr[i]; }
    int BFromCb(int i) const { return m_bFromCb[i]; }

private:
    static constexpr int kClampBias = 512;
    CYCbCrTables();

    std::array<int, 256> m_rFromCr{};
    std::array<int, 256> m_gFromCb{};
    std::array<int, 256> m_gFromCr{};
    std::array<int, 256> m_bFromCb{};
    std::array<std::uint8_t, 1280> m_clamp{};
};

// Writes the picture as 4-byte B, G, R, 255 pixels into rows `pitch` bytes apart.
void ConvertToBgra(const CYCbCrPicture& picture, std::uint8_t* out, std::size_t pitch);
// Copies the picture's Y' samples, one byte per pixel, into rows `width` bytes apart (a mask's alpha).
void CopyLuma(const CYCbCrPicture& picture, std::uint8_t* out);

} // namespace velmora
