// The process-wide glyph cache: cached glyph images by face, colours and style word, the atlas of each size class,
// the byte count of all atlas pages, and the cache files (PNG pages plus an index).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "text/FontRenderer.h"

namespace velmora {

struct CGlyphKey {
    std::string face;
    std::uint32_t color = 0;
    std::uint32_t shadowColor = 0;
    std::uint32_t outlineColor = 0;
    std::uint32_t word = 0; // style byte << 24 | size << 16 | 16-bit character code

    bool operator==(const CGlyphKey&) const = default;
};

struct CGlyphKeyHash {
    std::size_t operator()(const CGlyphKey& key) const;
};

class CGlyphCache {
public:
    using CClippedSurface = CFontRenderer::CClippedSurface;
    // Below this many bytes of budget left, glyphs are drawn into standalone surfaces that are not cached.
    static constexpr std::size_t kBudgetReserve = 1048576;

    static CGlyphCache& Instance();

    const CClippedSurface* Find(const CGlyphKey& key) const;
    void Insert(const CGlyphKey& key, const CClippedSurface& glyph) { m_glyphs[key] = glyph; }
    // Room for a cell: in the atlas of the size class (size / 8), or a standalone surface when the cell is larger
    // than a page or the budget is nearly spent (then `outCached` is false). True when no surface can be made.
    [[nodiscard]] bool Allocate(const std::shared_ptr<IGraphicsRenderer>& graphics, int size, int width, int height,
                                std::shared_ptr<ISurface>& outSurface, int& outX, int& outY, bool& outCached);
    // Adds a made page to the byte count.
    void CountPage(const ISurface& page) { m_atlasBytes += std::size_t(page.GetWidth()) * page.GetHeight() * 4; }

    std::size_t GlyphCount() const { return m_glyphs.size(); }
    std::size_t AtlasBytes() const { return m_atlasBytes; }
    // 0 = unlimited (the default).
    void SetBudget(std::size_t bytes) { m_budget = bytes; }
    const std::unordered_map<CGlyphKey, CClippedSurface, CGlyphKeyHash>& Glyphs() const { return m_glyphs; }
    // Forgets every glyph and atlas (the byte count stays: it counts pages ever made).
    void Clear();

    // Writes prefix + n + ".png" for every page and prefix + "index.dat"; true on failure.
    [[nodiscard]] bool Save(const std::string& prefix) const;
    // Reads the pages through the font file reader until one is missing, then the index; true on failure
    // (a missing or damaged index); glyphs read before a failure stay cached.
    [[nodiscard]] bool Load(const std::string& prefix);

private:
    std::unordered_map<CGlyphKey, CClippedSurface, CGlyphKeyHash> m_glyphs;
    std::map<int, CFontRenderer::CAtlas> m_atlases;
    std::size_t m_atlasBytes = 0;
    std::size_t m_budget = 0;
};

} // namespace velmora
