// The surface cache: sharing by name, use counts, the byte budget and the eviction order.
#include <gtest/gtest.h>

#include <map>

#include "RecordingRenderer.h"
#include "render/ImageLoaders.h"
#include "render/Png.h"
#include "render/SurfaceManager.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Image files of width x 1 gray pixels (width bytes each), counting how often each is read.
struct CFixture {
    // Each name maps to the PNG bytes that AddImage encoded; the loader in Make serves files only
    // from this map.
    std::map<std::string, std::vector<std::uint8_t>> files;
    // Counts, per name, how often the loader actually handed out bytes. A Load answered from the
    // in-use set or the cache leaves this count unchanged.
    std::map<std::string, int> reads;
    std::shared_ptr<CRecordingRenderer> renderer = std::make_shared<CRecordingRenderer>(800, 600);

    // Create and Save report success with false, hence EXPECT_FALSE. A width of 100 gives 100 gray
    // bytes, which is the size the manager's total counts for that image.
    void AddImage(const std::string& name, int width) {
        CSurface surface;
        EXPECT_FALSE(surface.Create(width, 1, kFormatGray, false));
        EXPECT_FALSE(CPng::Save(surface, files[name]));
    }

    // limit is the manager's byte budget; the tests use 0 for a manager that keeps nothing once
    // released.
    std::unique_ptr<CSurfaceManager> Make(std::size_t limit) {
        auto loaders = CImageLoaders::MakeDefault([this](const std::string& name, CMemory& out) {
            const auto found = files.find(name);
            // An unknown name returns true without counting a read; the manager then treats the
            // load as failed, and Load gives an empty pointer.
            if (found == files.end())
                return true;
            ++reads[name];
            out = CMemory::FromBytes(found->second.data(), found->second.size());
            return false;
        });
        return std::make_unique<CSurfaceManager>(renderer, loaders, limit);
    }
};

} // namespace

// Two Loads of one name must give the same pointer and a use count of 2, with the PNG read only
// once (reads stays 1). One Release drops the count to 1, and the surface stays in the in-use set
// with its 100 bytes still in the total.
TEST(SurfaceManager, SameFileForTwoLayersIsOneSurfaceWithUseCountTwo) {
    CFixture fixture;
    fixture.AddImage("a.png", 100);
    auto manager = fixture.Make(0);
    const auto first = manager->Load("a.png");
    const auto second = manager->Load("a.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(manager->GetUseCount(first), 2);
    EXPECT_EQ(fixture.reads["a.png"], 1);
    manager->Release(first);
    EXPECT_EQ(manager->GetUseCount(first), 1);
    EXPECT_EQ(manager->GetInUse().count("a.png"), 1u);
    EXPECT_EQ(manager->GetTotal(), 100u);
}

// With a budget of 0, releasing the only user removes the surface from both the in-use set and the
// cache and drops the total to 0. The next Load must therefore read the file again, making reads
// 2.
TEST(SurfaceManager, WithNoBudgetReleasingTheLastUserFreesAndReloadReadsAgain) {
    CFixture fixture;
    fixture.AddImage("a.png", 100);
    auto manager = fixture.Make(0);
    const auto surface = manager->Load("a.png");
    manager->ReleaseByName("a.png");
    EXPECT_EQ(manager->GetUseCount(surface), 0);
    EXPECT_TRUE(manager->GetInUse().empty());
    EXPECT_TRUE(manager->GetCache().empty());
    EXPECT_EQ(manager->GetTotal(), 0u);
    ASSERT_TRUE(manager->Load("a.png"));
    EXPECT_EQ(fixture.reads["a.png"], 2);
}

// Four 100-byte images against a budget of 250, so the cache can hold at most two released images
// once the total is counted.
TEST(SurfaceManager, BudgetKeepsReleasedImagesAndEvictsTheOldestFirst) {
    CFixture fixture;
    for (const char* name : {"a", "b", "c", "d"})
        fixture.AddImage(name, 100);
    auto manager = fixture.Make(250);
    const auto a = manager->Load("a");
    const auto b = manager->Load("b");
    manager->Release(b); // released first: oldest in the cache
    manager->Release(a);
    EXPECT_EQ(manager->GetCache().size(), 2u);
    EXPECT_EQ(manager->GetTotal(), 200u);
    // Back from the cache without reading the file; the total is unchanged.
    const auto again = manager->Load("a");
    EXPECT_EQ(again, a);
    EXPECT_EQ(fixture.reads["a"], 1);
    EXPECT_EQ(manager->GetTotal(), 200u);
    // a goes back into the cache after b, so b stays the oldest released entry; that is why the
    // later trim removes b and keeps a.
    manager->Release(again);
    const auto c = manager->Load("c"); // 300 bytes: over the budget, nothing trimmed before this load (200 <= 250)
    EXPECT_EQ(manager->GetTotal(), 300u);
    const auto d = manager->Load("d"); // trims first: b, the oldest released, goes and 200 is within budget
    EXPECT_EQ(manager->GetCache().count("b"), 0u);
    EXPECT_EQ(manager->GetCache().count("a"), 1u);
    EXPECT_EQ(manager->GetTotal(), 300u);
    manager->Release(c); // total 300 > 250: dropped, not cached
    EXPECT_EQ(manager->GetCache().count("c"), 0u);
    EXPECT_EQ(manager->GetTotal(), 200u);
    manager->Release(d); // total 200 <= 250: cached
    EXPECT_EQ(manager->GetCache().count("d"), 1u);
    EXPECT_EQ(manager->GetTotal(), 200u);
}

// The budget check counts the surface being released. Releasing a at 200 (> 150) drops it and
// leaves 100; releasing b at 100 keeps it cached.
TEST(SurfaceManager, ReleaseOverBudgetDropsInsteadOfCaching) {
    CFixture fixture;
    fixture.AddImage("a", 100);
    fixture.AddImage("b", 100);
    auto manager = fixture.Make(150);
    const auto a = manager->Load("a");
    const auto b = manager->Load("b");
    manager->Release(a); // total 200 > 150: dropped
    EXPECT_TRUE(manager->GetCache().empty());
    EXPECT_EQ(manager->GetTotal(), 100u);
    manager->Release(b); // total 100 <= 150: cached
    EXPECT_EQ(manager->GetCache().count("b"), 1u);
}

// Uncache works by name and UncacheSurface by pointer. Cached bytes stay in GetTotal until
// removed, so the total reaches 0 only after ClearCache also drops c.
TEST(SurfaceManager, UncacheAndClearCacheDropCachedSurfaces) {
    CFixture fixture;
    for (const char* name : {"a", "b", "c"})
        fixture.AddImage(name, 10);
    auto manager = fixture.Make(1000);
    const auto a = manager->Load("a");
    const auto b = manager->Load("b");
    const auto c = manager->Load("c");
    manager->Release(a);
    manager->Release(b);
    manager->Uncache("a");
    manager->UncacheSurface(b);
    EXPECT_TRUE(manager->GetCache().empty());
    manager->Release(c);
    manager->ClearCache();
    EXPECT_TRUE(manager->GetCache().empty());
    EXPECT_EQ(manager->GetTotal(), 0u);
}

TEST(SurfaceManager, UnknownFileGivesEmptyAndReleasingStrangersIsHarmless) {
    CFixture fixture;
    auto manager = fixture.Make(0);
    EXPECT_FALSE(manager->Load("missing.png"));
    // A surface the manager never handed out; releasing it, or an unknown name, must leave the
    // total at 0.
    manager->Release(std::make_shared<CSurface>());
    manager->ReleaseByName("missing.png");
    EXPECT_EQ(manager->GetTotal(), 0u);
}
