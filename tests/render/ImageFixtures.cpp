// Test image generators.
#include "ImageFixtures.h"

#include <cstdio>
#include <jpeglib.h>

namespace velmora::test {

// Pixels are read as height rows of width * components bytes each.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& pixels,
                                     int quality, bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // libjpeg's standard error handler ends the program on a fatal error, so this function has no
    // failure result.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // jpeg_set_defaults reads in_color_space, so that is set first; quality and progression come
    // after because the defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows but only reads them; row 2 of a 16-wide RGB image starts at
        // 2 * 16 * 3 = 96.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + std::size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

namespace {
// Big-endian: 0x1234 is written as 0x12, 0x34.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}
void Put32(std::vector<std::uint8_t>& out, unsigned v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// PackBits: runs of 3+ equal bytes as repeats, the rest as literals of up to 128 bytes.
std::vector<std::uint8_t> Pack(const std::uint8_t* row, int width) {
    std::vector<std::uint8_t> out;
    int x = 0;
    while (x < width) {
        int run = 1;
        // Capping the run at 128 keeps the header 257 - run in range: as a signed byte it is 1 -
        // run, from -2 for 3 repeats to -127 for 128.
        while (x + run < width && run < 128 && row[x + run] == row[x])
            ++run;
        if (run >= 3) {
            out.push_back(std::uint8_t(257 - run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        int literal = 0;
        // The literal stops where three equal bytes begin, so they become a repeat on the next
        // pass; it is at least 1, since a run of three at x was taken above. For 5,5,7,7,7 this
        // writes 1, 5, 5, then 254, 7.
        while (x + literal < width && literal < 128 &&
               !(x + literal + 2 < width && row[x + literal] == row[x + literal + 1] &&
                 row[x + literal] == row[x + literal + 2]))
            ++literal;
        out.push_back(std::uint8_t(literal - 1));
        out.insert(out.end(), row + x, row + x + literal);
        x += literal;
    }
    return out;
}
} // namespace

std::vector<std::uint8_t> MakePsd(int width, int height, int channels, const std::vector<std::uint8_t>& planes,
                                  bool packBits, int depth, int mode) {
    // Height is written before width.
    std::vector<std::uint8_t> out = {'8', 'B', 'P', 'S'};
    Put16(out, 1);
    out.insert(out.end(), 6, 0);
    Put16(out, unsigned(channels));
    Put32(out, unsigned(height));
    Put32(out, unsigned(width));
    Put16(out, unsigned(depth));
    Put16(out, unsigned(mode));
    Put32(out, 0); // colour mode data
    Put32(out, 4); // image resources, with a little content to skip
    out.insert(out.end(), {1, 2, 3, 4});
    Put32(out, 0); // layer and mask information
    Put16(out, packBits ? 1 : 0);
    if (!packBits) {
        out.insert(out.end(), planes.begin(), planes.end());
        return out;
    }
    // Each of the channels * height rows is packed alone; all row byte counts come first as 16-bit
    // values, then the packed rows in the same order.
    std::vector<std::vector<std::uint8_t>> rows;
    for (int r = 0; r < channels * height; ++r)
        rows.push_back(Pack(planes.data() + std::size_t(r) * width, width));
    for (const auto& row : rows)
        Put16(out, unsigned(row.size()));
    for (const auto& row : rows)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

} // namespace velmora::test
