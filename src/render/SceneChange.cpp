// A count of changes to anything the screen shows.
#include "render/SceneChange.h"

#include <atomic>

namespace velmora {

namespace {

// Display objects live on the game thread, but surfaces can be written by loaders elsewhere.
std::atomic<std::uint64_t> g_changes{0};

} // namespace

void NoteSceneChange() {
    g_changes.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t SceneChangeCount() {
    return g_changes.load(std::memory_order_relaxed);
}

} // namespace velmora
