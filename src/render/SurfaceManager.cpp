// The surface cache.
#include "render/SurfaceManager.h"

#include <algorithm>

#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "render/ImageLoaders.h"

namespace velmora {

// The byte total starts at zero and counts every surface this manager loaded, whether in use or
// cached. The limit only bounds what Release keeps and what Trim drops.
CSurfaceManager::CSurfaceManager(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<CImageLoaders> loaders,
                                 std::size_t limit)
    : m_renderer(std::move(renderer)), m_loaders(std::move(loaders)), m_limit(limit) {}

// A name already in use returns the same surface with one more use. A cached name moves back to in
// use, and the total is unchanged because its bytes were never subtracted. Only a name found in
// neither map is loaded anew.
std::shared_ptr<ISurface> CSurfaceManager::Load(const std::string& name) {
    if (const auto used = m_inUse.find(name); used != m_inUse.end()) {
        ++m_useCounts[used->second.get()];
        return used->second;
    }
    if (const auto cached = m_cache.find(name); cached != m_cache.end()) {
        std::shared_ptr<ISurface> surface = cached->second;
        m_cache.erase(cached);
        // The cache and its order hold the same names, so the name is always found here.
        m_cacheOrder.erase(std::find(m_cacheOrder.begin(), m_cacheOrder.end(), name));
        m_inUse[name] = surface;
        m_names[surface.get()] = name;
        m_useCounts[surface.get()] = 1;
        return surface;
    }
    // Room is made before a new load, so the total can pass the limit by the new surface's size
    // until the next trim.
    Trim();
    if (!m_renderer || !m_loaders)
        return nullptr;
    std::shared_ptr<ISurface> surface = m_renderer->CreateSurface();
    // A true result from the loader counts as failure, and the new surface is then discarded
    // without being counted.
    if (!surface || m_loaders->Load(*surface, name))
        return nullptr;
    m_inUse[name] = surface;
    m_names[surface.get()] = name;
    m_useCounts[surface.get()] = 1;
    m_total += surface->GetByteSize();
    return surface;
}

// A name not in use is ignored; otherwise one use of its surface is given back.
void CSurfaceManager::ReleaseByName(const std::string& name) {
    if (const auto used = m_inUse.find(name); used != m_inUse.end())
        Release(used->second);
}

// A surface this manager never handed out, or one already fully released, is ignored. Each call
// takes back one use, and only the last one moves the surface out of use.
void CSurfaceManager::Release(const std::shared_ptr<ISurface>& surface) {
    const auto count = m_useCounts.find(surface.get());
    if (count == m_useCounts.end())
        return;
    if (--count->second > 0)
        return;
    m_useCounts.erase(count);
    const auto named = m_names.find(surface.get());
    // The name is copied before its entry is erased, and kept holds the surface so it is still
    // valid for the size query after the in-use entry goes.
    const std::string name = named->second;
    m_names.erase(named);
    std::shared_ptr<ISurface> kept = m_inUse[name];
    m_inUse.erase(name);
    // Over the limit the surface is forgotten rather than cached. With a limit of 100 and a total
    // of 120, releasing a 30-byte surface leaves a total of 90 and nothing cached. Otherwise the
    // surface joins the end of the order as the newest.
    if (m_total > m_limit) {
        m_total -= kept->GetByteSize();
        return;
    }
    m_cache[name] = kept;
    m_cacheOrder.push_back(name);
}

void CSurfaceManager::Drop(std::string name) {
    // Only cached names are dropped, and their bytes leave the total; an in-use name is left
    // alone.
    const auto cached = m_cache.find(name);
    if (cached == m_cache.end())
        return;
    m_total -= cached->second->GetByteSize();
    m_cache.erase(cached);
    m_cacheOrder.erase(std::find(m_cacheOrder.begin(), m_cacheOrder.end(), name));
}

void CSurfaceManager::Uncache(const std::string& name) {
    Drop(name);
}

void CSurfaceManager::UncacheSurface(const std::shared_ptr<ISurface>& surface) {
    for (const auto& [name, cached] : m_cache)
        if (cached == surface) {
            Drop(name);
            return;
        }
}

void CSurfaceManager::ClearCache() {
    while (!m_cacheOrder.empty())
        Drop(m_cacheOrder.front());
}

// A surface that is not in use reads 0.
int CSurfaceManager::GetUseCount(const std::shared_ptr<ISurface>& surface) const {
    const auto count = m_useCounts.find(surface.get());
    return count == m_useCounts.end() ? 0 : count->second;
}

// In-use surfaces are never dropped here, so the total can stay above the limit once the cache is
// empty.
void CSurfaceManager::Trim() {
    while (m_total > m_limit && !m_cacheOrder.empty())
        Drop(m_cacheOrder.front());
}

} // namespace velmora
