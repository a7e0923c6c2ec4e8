// The glyph cache table, atlas allocation by size class, and the budget for atlas pages.
#include "text/GlyphCache.h"

#include "file/StringHash.h"

namespace velmora {

std::size_t CGlyphKeyHash::operator()(const CGlyphKey& key) const {
    std::size_t h = StringHash(key.face);
    for (std::uint32_t value : {key.color, key.shadowColor, key.outlineColor, key.word})
        h ^= value + 0x9E3779B9u + (h << 6) + (h >> 2);
    return h;
}

CGlyphCache& CGlyphCache::Instance() {
    static CGlyphCache cache;
    return cache;
}

const CGlyphCache::CClippedSurface* CGlyphCache::Find(const CGlyphKey& key) const {
    auto it = m_glyphs.find(key);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

bool CGlyphCache::Allocate(const std::shared_ptr<IGraphicsRenderer>& graphics, int size, int width, int height,
                           std::shared_ptr<ISurface>& outSurface, int& outX, int& outY, bool& outCached) {
    const bool budgetSpent = m_budget != 0 && (m_atlasBytes >= m_budget || m_budget - m_atlasBytes < kBudgetReserve);
    const bool oversized = width > CFontRenderer::CAtlas::kPageSide || height > CFontRenderer::CAtlas::kPageSide;
    if (budgetSpent || oversized) {
        // A cell no page can hold gets a surface of its own; it is still cached, the budget case is not.
        auto surface = CFontRenderer::MakeSurface(graphics.get(), width, height);
        if (!surface)
            return true;
        if (!budgetSpent)
            CountPage(*surface);
        outSurface = std::move(surface);
        outX = outY = 0;
        outCached = !budgetSpent;
        return false;
    }
    outCached = true;
    auto it = m_atlases.find(size / 8);
    if (it == m_atlases.end())
        it = m_atlases.emplace(size / 8, CFontRenderer::CAtlas(graphics)).first;
    return it->second.Allocate(width, height, outSurface, outX, outY);
}

void CGlyphCache::Clear() {
    m_glyphs.clear();
    m_atlases.clear();
}

} // namespace velmora
