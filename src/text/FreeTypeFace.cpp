// Shared FreeType faces: the library, the process-wide table of faces by name and bitmap extraction.
#include "text/FreeTypeFace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include FT_BITMAP_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include "file/VelmoraPackFile.h"

namespace velmora {

// Made once, on first use; a null return means FreeType failed to start, and Create checks for
// this.
FT_Library FreeTypeLibrary() {
    // Kept for the whole process: faces shared by text layers may be released during static destruction.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            return static_cast<FT_Library>(nullptr);
        return made;
    }();
    return library;
}

namespace {

// Entries are weak: a face lives only while some holder keeps it, and Lookup drops expired
// entries.
std::map<std::string, std::weak_ptr<CFreeTypeFace>>& FaceTable() {
    static std::map<std::string, std::weak_ptr<CFreeTypeFace>> table;
    return table;
}

// A font is read where FreeType asks rather than whole: a CJK face holds megabytes of glyphs of which a game shows
// few, and reading them all costs its start-up time and memory. A count of 0 only asks whether the offset is valid.
unsigned long ReadFaceFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* file = static_cast<CFile*>(stream->descriptor.pointer);
    if (offset > stream->size || file->Seek(static_cast<std::int64_t>(offset), CFile::kSeekSet) != 0)
        return count == 0 ? 1 : 0;
    return count == 0 ? 0 : file->Read(buffer, count);
}

std::shared_ptr<CFreeTypeFace> Lookup(const std::string& key) {
    auto& table = FaceTable();
    auto it = table.find(key);
    if (it == table.end())
        return nullptr;
    if (auto face = it->second.lock())
        return face;
    table.erase(it);
    return nullptr;
}

} // namespace

CFreeTypeFace::~CFreeTypeFace() {
    if (m_face)
        FT_Done_Face(m_face);
}

std::shared_ptr<CFreeTypeFace> CFreeTypeFace::Create(std::shared_ptr<CFile> file, int faceIndex) {
    FT_Library library = FreeTypeLibrary();
    // FT_Stream holds the size as unsigned long, so larger files are refused rather than cut
    // short.
    const std::int64_t size = file->Size();
    if (!library || size <= 0 || static_cast<std::uint64_t>(size) > std::numeric_limits<unsigned long>::max())
        return nullptr;
    std::shared_ptr<CFreeTypeFace> face(new CFreeTypeFace());
    face->m_file = std::move(file);
    face->m_stream.size = static_cast<unsigned long>(size);
    // The stream and the file are members of the face itself, so FreeType's pointers to them stay
    // valid as long as the FT_Face does.
    face->m_stream.descriptor.pointer = face->m_file.get();
    face->m_stream.read = ReadFaceFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &face->m_stream;
    if (FT_Open_Face(library, &args, faceIndex, &face->m_face) != 0) {
        // Cleared so the destructor does not pass a failed face to FT_Done_Face.
        face->m_face = nullptr;
        return nullptr;
    }
    // The Unicode map comes first; if the face has none, its first map is used instead, and a
    // failure to set it is ignored.
    if (FT_Select_Charmap(face->m_face, FT_ENCODING_UNICODE) != 0 && face->m_face->num_charmaps > 0)
        (void)FT_Set_Charmap(face->m_face, face->m_face->charmaps[0]);
    return face;
}

std::shared_ptr<CFreeTypeFace> CFreeTypeFace::AcquireGameFile(const std::string& name) {
    // The "game:" and "system:<index>:" prefixes keep a game file and an installed file with the
    // same name apart, and also separate faces of one collection file.
    const std::string key = "game:" + name;
    if (auto face = Lookup(key))
        return face;
    auto file = std::make_shared<CVelmoraPackFile>();
    // Open returns true on failure; an empty name is refused before any open is tried.
    if (name.empty() || file->Open(name))
        return nullptr;
    auto face = Create(std::move(file), 0);
    if (face)
        FaceTable()[key] = face;
    return face;
}

std::shared_ptr<CFreeTypeFace> CFreeTypeFace::AcquireSystemFile(const std::string& path, int faceIndex) {
    const std::string key = "system:" + std::to_string(faceIndex) + ":" + path;
    if (auto face = Lookup(key))
        return face;
    // Installed fonts live outside the game's files: an operating-system file by path.
    auto file = std::make_shared<CFile>();
    if (file->Open(path))
        return nullptr;
    auto face = Create(std::move(file), faceIndex);
    if (face)
        FaceTable()[key] = face;
    return face;
}

// Returns true on failure. The same size as before is a no-op, so repeated calls skip FreeType.
bool CFreeTypeFace::SetCellSize(int size) {
    if (size <= 0)
        return true;
    if (size == m_size)
        return false;
    if (FT_IS_SCALABLE(m_face)) {
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_CELL;
        request.width = 0;
        // Sizes are 26.6 fixed point, so 24 pixels is 1536. A width of 0 makes FreeType use the
        // height for it as well.
        request.height = static_cast<FT_Long>(size) * 64;
        if (FT_Request_Size(m_face, &request) != 0)
            return true;
    } else {
        // Bitmap-only faces offer fixed strikes: take the one nearest the size.
        if (m_face->num_fixed_sizes <= 0)
            return true;
        int best = 0;
        for (int i = 1; i < m_face->num_fixed_sizes; ++i) {
            // Strict < keeps the earlier strike on a tie. For strikes 12, 16 and 24 at size 20,
            // both 16 and 24 are 4 away, and 16 is chosen.
            if (std::abs(m_face->available_sizes[i].height - size) <
                std::abs(m_face->available_sizes[best].height - size))
                best = i;
        }
        if (FT_Select_Size(m_face, best) != 0)
            return true;
    }
    m_size = size;
    return false;
}

int CFreeTypeFace::Baseline() const {
    if (m_face->units_per_EM == 0)
        return static_cast<int>(m_face->size->metrics.ascender >> 6);
    // Scales font units by pixels per em. An ascender of 880 in 1000 units at 24 ppem gives 21120
    // / 1000 = 21.
    return static_cast<int>(static_cast<long long>(m_face->ascender) * m_face->size->metrics.y_ppem /
                            m_face->units_per_EM);
}

int CFreeTypeFace::ScaleY(long units) const {
    // FT_MulFix gives 26.6 pixels; shifting by 6 drops the fraction, rounding toward minus
    // infinity.
    return static_cast<int>(FT_MulFix(units, m_face->size->metrics.y_scale) >> 6);
}

int CFreeTypeFace::ScaleX(long units) const {
    return static_cast<int>(FT_MulFix(units, m_face->size->metrics.x_scale) >> 6);
}

void CFreeTypeFace::LineMetrics(int& outStrikeoutSize, int& outStrikeoutPosition, int& outUnderlineSize,
                                int& outUnderlinePosition) const {
    // Positions are measured down from the cell top, so a table offset above the baseline is
    // subtracted from the ascent.
    const int ascent = Baseline();
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_POST));
    const bool scalable = FT_IS_SCALABLE(m_face) && m_face->units_per_EM != 0;
    // FreeType marks an absent OS/2 table with version 0xFFFF.
    if (scalable && os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        outStrikeoutSize = std::max(1, ScaleY(os2->yStrikeoutSize));
        outStrikeoutPosition = ascent - ScaleY(os2->yStrikeoutPosition);
    } else {
        outStrikeoutSize = std::max(1, m_size / 16);
        // The strikeout falls 3/10 of the ascent above the baseline; an ascent of 20 puts it at
        // row 14. The thickness is size/16 and at least 1, so 1 at size 24.
        outStrikeoutPosition = ascent - ascent * 3 / 10;
    }
    if (scalable && (post || m_face->underline_thickness > 0)) {
        const long thickness = post ? post->underlineThickness : m_face->underline_thickness;
        const long position = post ? post->underlinePosition : m_face->underline_position;
        outUnderlineSize = std::max(1, ScaleY(thickness));
        // The post offset below the baseline is negative, so an ascent of 21 with a position of -2
        // gives row 23.
        outUnderlinePosition = ascent - ScaleY(position);
    } else {
        outUnderlineSize = std::max(1, m_size / 16);
        outUnderlinePosition = ascent + 1;
    }
}

int CFreeTypeFace::AverageWidth() const {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 && FT_IS_SCALABLE(m_face))
        return std::max(1, ScaleX(os2->xAvgCharWidth));
    // Half the size, rounded up: 24 gives 12, 25 gives 13.
    return std::max(1, (m_size + 1) / 2);
}

// Returns true on failure, and also for an empty bitmap such as a space; out then holds no pixels.
bool CopySlotBitmap(FT_GlyphSlot slot, CCoverageBitmap& out) {
    const FT_Bitmap& source = slot->bitmap;
    out.width = static_cast<int>(source.width);
    out.rows = static_cast<int>(source.rows);
    out.pitch = out.width;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.rows, 0);
    if (out.width == 0 || out.rows == 0)
        return true;
    if (source.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // Spreads gray levels 0..levels over 0..255; with 256 grays the bytes are copied
        // unchanged.
        const int levels = source.num_grays > 1 ? source.num_grays - 1 : 255;
        for (int y = 0; y < out.rows; ++y) {
            // With a negative pitch, rows are taken from the far end of the buffer, so out.pixels
            // always holds the top row first.
            const std::uint8_t* row = source.pitch >= 0
                                          ? source.buffer + static_cast<long>(y) * source.pitch
                                          : source.buffer + static_cast<long>(out.rows - 1 - y) * -source.pitch;
            for (int x = 0; x < out.width; ++x)
                out.pixels[static_cast<std::size_t>(y) * out.pitch + x] =
                    static_cast<std::uint8_t>(levels == 255 ? row[x] : row[x] * 255 / levels);
        }
        return false;
    }
    // Monochrome strikes and other depths: FreeType converts them to one byte per pixel with values 0..levels.
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    // Alignment 1 gives one byte per pixel with no row padding. The buffer is released on failure
    // as well, since the conversion may have allocated it.
    if (FT_Bitmap_Convert(FreeTypeLibrary(), &source, &converted, 1) != 0) {
        FT_Bitmap_Done(FreeTypeLibrary(), &converted);
        return true;
    }
    // A monochrome strike converts to values 0 and 1 with two grays, so 1 becomes 255.
    const int levels = converted.num_grays > 1 ? converted.num_grays - 1 : 1;
    // Both bounds are checked because the converted size can differ from the source size.
    for (int y = 0; y < out.rows && y < static_cast<int>(converted.rows); ++y) {
        const std::uint8_t* row = converted.buffer + static_cast<long>(y) * std::abs(converted.pitch);
        for (int x = 0; x < out.width && x < static_cast<int>(converted.width); ++x)
            out.pixels[static_cast<std::size_t>(y) * out.pitch + x] =
                static_cast<std::uint8_t>(std::min(row[x], static_cast<std::uint8_t>(levels)) * 255 / levels);
    }
    FT_Bitmap_Done(FreeTypeLibrary(), &converted);
    return false;
}

} // namespace velmora
