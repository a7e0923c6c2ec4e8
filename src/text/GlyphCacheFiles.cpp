// Saving and loading the glyph cache: every atlas page as a PNG file and one serialized index of the glyphs.
#include "text/GlyphCache.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "file/FileSystem.h"
#include "file/Serializer.h"
#include "text/FontFileReader.h"
#include "text/GlyphImage.h"

namespace velmora {

namespace {

// Stops a damaged or hostile cache directory from making the loader read pages without end.
constexpr int kMaxPages = 4096;

// Returns true on failure. A zero-length buffer still creates the file and counts as success.
bool WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    FilePtr stream;
    if (CreateFileForWriting(name, stream) || !stream)
        return true;
    return size != 0 && std::fwrite(data, 1, size, stream.get()) != size;
}

// For example, the prefix "cache/g" and page 3 give "cache/g3.png".
std::string PageName(const std::string& prefix, int page) {
    return prefix + std::to_string(page) + ".png";
}

// Copies each decoded row of width * 4 bytes into a new surface made without a renderer. Returns
// null when no surface can be made.
std::shared_ptr<ISurface> SurfaceFromImage(const CDecodedImage& image) {
    auto surface = CFontRenderer::MakeSurface(nullptr, image.width, image.height);
    if (!surface)
        return nullptr;
    surface->Lock();
    for (int y = 0; y < image.height; ++y)
        std::memcpy(surface->GetLine(y), image.bgra.data() + static_cast<std::size_t>(y) * image.width * 4,
                    static_cast<std::size_t>(image.width) * 4);
    surface->Unlock();
    return surface;
}

} // namespace

// Empty glyphs are skipped, so they get neither a page nor an index entry. Page numbers follow the
// hash map's walk, so they can change from one save to the next. Save writes the pages and the
// index together, so the two stay consistent with each other.
bool CGlyphCache::Save(const std::string& prefix) const {
    // Pages are numbered in the order the walk first meets them.
    std::vector<std::pair<const CGlyphKey*, const CClippedSurface*>> glyphs;
    std::vector<ISurface*> pages;
    std::unordered_map<ISurface*, int> numbers;
    for (const auto& [key, glyph] : m_glyphs) {
        if (glyph.Empty())
            continue;
        // emplace succeeds only for a surface not seen before. Its number is then the index it is
        // about to take in `pages`.
        if (numbers.emplace(glyph.Surface().get(), static_cast<int>(pages.size())).second)
            pages.push_back(glyph.Surface().get());
        glyphs.emplace_back(&key, &glyph);
    }
    for (std::size_t n = 0; n < pages.size(); ++n) {
        std::vector<std::uint8_t> png;
        pages[n]->Lock();
        const bool failed = EncodePng(*pages[n], png);
        pages[n]->Unlock();
        // A failed page stops the save at once. Pages written before it stay on disk, and no index
        // is written.
        if (failed || WriteFile(PageName(prefix, static_cast<int>(n)), png.data(), png.size()))
            return true;
    }
    CSerializer serializer;
    // The layout is a count, then ten fields per glyph. Load reads them back in exactly this
    // order.
    serializer.Write(static_cast<std::int32_t>(glyphs.size()));
    for (const auto& [key, glyph] : glyphs) {
        serializer.Write(key->face);
        // The unsigned values are stored through int32 casts, and Load casts them back, so every
        // bit is kept.
        serializer.Write(static_cast<std::int32_t>(key->color));
        serializer.Write(static_cast<std::int32_t>(key->shadowColor));
        serializer.Write(static_cast<std::int32_t>(key->outlineColor));
        serializer.Write(static_cast<std::int32_t>(key->word));
        // Every glyph in `glyphs` had its surface numbered in the first loop, so this lookup never
        // adds an entry.
        serializer.Write(static_cast<std::int32_t>(numbers[glyph->Surface().get()]));
        serializer.Write(glyph->Left());
        serializer.Write(glyph->Top());
        // Load rebuilds the width as Right - Left + 1, so Right and Bottom are read back as
        // inclusive edges.
        serializer.Write(glyph->Right());
        serializer.Write(glyph->Bottom());
    }
    const CMemory index = serializer.Finish();
    // The index is written last, only after every page has been written.
    return WriteFile(prefix + "index.dat", index.Data(), index.Size());
}

// Pages are read as 0, 1, 2 and so on until the first missing file or kMaxPages. A gap in the
// numbering therefore hides every page after it.
bool CGlyphCache::Load(const std::string& prefix) {
    std::vector<std::shared_ptr<ISurface>> pages;
    for (int n = 0; n < kMaxPages; ++n) {
        CMemory bytes;
        if (ReadFontFile(PageName(prefix, n), bytes))
            break;
        CDecodedImage image;
        std::shared_ptr<ISurface> page;
        // DecodeGlyphImage returns true on failure, and the page is then left null.
        if (!DecodeGlyphImage(bytes.Data(), bytes.Size(), image))
            page = SurfaceFromImage(image);
        // A page that cannot be decoded keeps its number so later pages stay matched; its glyphs are skipped.
        pages.push_back(std::move(page));
    }
    CMemory index;
    // Without an index no glyphs are added, even when pages were read.
    if (ReadFontFile(prefix + "index.dat", index))
        return true;
    CSerializer serializer;
    if (serializer.Attach(index, CSerializer::kModeKeyed))
        return true;
    std::int32_t count = 0;
    // A negative count is damage and is rejected.
    if (serializer.Read(count) || count < 0)
        return true;
    for (std::int32_t i = 0; i < count; ++i) {
        CGlyphKey key;
        std::int32_t color = 0, shadow = 0, outline = 0, word = 0, page = 0;
        float left = 0, top = 0, right = 0, bottom = 0;
        // A short or damaged record stops the load with true. Glyphs inserted from earlier records
        // stay in the cache.
        if (serializer.Read(key.face) || serializer.Read(color) || serializer.Read(shadow) ||
            serializer.Read(outline) || serializer.Read(word) || serializer.Read(page) || serializer.Read(left) ||
            serializer.Read(top) || serializer.Read(right) || serializer.Read(bottom))
            return true;
        // A glyph whose page is out of range or could not be decoded is skipped on its own, and
        // the load goes on.
        if (page < 0 || page >= static_cast<std::int32_t>(pages.size()) || !pages[page])
            continue;
        const auto& surface = pages[page];
        // Rectangles must lie inside their page: a glyph image is never read outside its surface.
        if (!(left >= 0 && top >= 0 && right >= left && bottom >= top &&
              right < static_cast<float>(surface->GetWidth()) && bottom < static_cast<float>(surface->GetHeight())))
            continue;
        key.color = static_cast<std::uint32_t>(color);
        key.shadowColor = static_cast<std::uint32_t>(shadow);
        key.outlineColor = static_cast<std::uint32_t>(outline);
        key.word = static_cast<std::uint32_t>(word);
        // An entry with an equal key is overwritten. Left 10 and right 19 give a width of 10.
        m_glyphs[key] = CClippedSurface(surface, left, top, right - left + 1, bottom - top + 1);
    }
    // Success even when some records were skipped.
    return false;
}

} // namespace velmora
