// The surface cache: images shared by file name while in use, kept after release up to a byte budget,
// the oldest released image dropped first.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

namespace velmora {

class CImageLoaders;
class IGraphicsRenderer;
class ISurface;

class CSurfaceManager {
public:
    using CSurfaceMap = std::unordered_map<std::string, std::shared_ptr<ISurface>>;

    CSurfaceManager(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<CImageLoaders> loaders,
                    std::size_t limit);
    CSurfaceManager(const CSurfaceManager&) = delete;
    CSurfaceManager& operator=(const CSurfaceManager&) = delete;

    // The surface of the file, shared with every other user of the same name; empty when it cannot be loaded.
    std::shared_ptr<ISurface> Load(const std::string& name);
    void ReleaseByName(const std::string& name);
    void Release(const std::shared_ptr<ISurface>& surface);
    void Uncache(const std::string& name);
    void UncacheSurface(const std::shared_ptr<ISurface>& surface);
    void ClearCache();
    int GetUseCount(const std::shared_ptr<ISurface>& surface) const;
    const CSurfaceMap& GetInUse() const { return m_inUse; }
    const CSurfaceMap& GetCache() const { return m_cache; }
    // Drops the oldest released surfaces while the total exceeds the limit.
    void Trim();

    std::size_t GetTotal() const { return m_total; }
    std::size_t GetLimit() const { return m_limit; }
    void SetLimit(std::size_t limit) { m_limit = limit; }

private:
    void Drop(std::string name); // by value: callers pass keys of the containers it erases from

    std::shared_ptr<IGraphicsRenderer> m_renderer;
    std::shared_ptr<CImageLoaders> m_loaders;
    std::size_t m_limit;
    std::size_t m_total = 0;
    CSurfaceMap m_inUse;
    std::unordered_map<const ISurface*, std::string> m_names;
    std::unordered_map<const ISurface*, int> m_useCounts;
    CSurfaceMap m_cache;
    std::deque<std::string> m_cacheOrder;
};

} // namespace velmora
