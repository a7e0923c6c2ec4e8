// A FreeType face read from its file and shared by name: every font source that names the same file uses one face.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "file/File.h"

namespace velmora {

class CFreeTypeFace {
public:
    ~CFreeTypeFace();
    CFreeTypeFace(const CFreeTypeFace&) = delete;
    CFreeTypeFace& operator=(const CFreeTypeFace&) = delete;

    // A game font file read through the file reader; null when it cannot be read or is not a font.
    static std::shared_ptr<CFreeTypeFace> AcquireGameFile(const std::string& name);
    // An installed font file of the system; faceIndex picks a face of a collection.
    static std::shared_ptr<CFreeTypeFace> AcquireSystemFile(const std::string& path, int faceIndex);

    FT_Face Face() const { return m_face; }
    // Requests the cell height `size` when it is not the face's current size; true on failure.
    [[nodiscard]] bool SetCellSize(int size);
    int CellSize() const { return m_size; }
    // The baseline below the cell top at the current size, in pixels.
    int Baseline() const;
    // Pixels of a vertical distance in font units at the current size.
    int ScaleY(long units) const;
    int ScaleX(long units) const;
    // Line metrics at the current size from the OS/2 and post tables, positions measured down from the cell top.
    void LineMetrics(int& outStrikeoutSize, int& outStrikeoutPosition, int& outUnderlineSize,
                     int& outUnderlinePosition) const;
    // The average character width (OS/2) at the current size; half the size when the table is missing.
    int AverageWidth() const;

private:
    CFreeTypeFace() = default;
    static std::shared_ptr<CFreeTypeFace> Create(std::shared_ptr<CFile> file, int faceIndex);

    // FreeType reads the file through this stream for the face's whole life, only the tables and glyphs it needs.
    std::shared_ptr<CFile> m_file;
    FT_StreamRec m_stream{};
    FT_Face m_face = nullptr;
    int m_size = 0;
};

// The process's FreeType library.
FT_Library FreeTypeLibrary();

// The rasterised glyph in the slot as 8-bit coverage with a positive pitch; false when it has pixels.
struct CCoverageBitmap {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int rows = 0;
    int pitch = 0;
};
[[nodiscard]] bool CopySlotBitmap(FT_GlyphSlot slot, CCoverageBitmap& out);

} // namespace velmora
