// The process-wide budget of surface pixel memory.
#include "render/SurfaceBudget.h"

#include <algorithm>
#include <atomic>

namespace velmora {

namespace {
// Surfaces are made and freed on the decoding threads too, hence atomics.
std::atomic<std::size_t> g_limit{CSurfaceBudget::kDefaultLimit};
// The sum of the bytes reserved by live surfaces.
std::atomic<std::size_t> g_inUse{0};
// Set by any refusal and kept until TakeRefusal reads and clears it.
std::atomic<bool> g_refused{false};

constexpr std::size_t kScreensFitted = 256;
} // namespace

// Room for 256 screens at 4 bytes a pixel, never below the default. Example: 1280x720 gives
// 3,686,400 × 256 = 943,718,400 bytes.
std::size_t CSurfaceBudget::FittedTo(int screenWidth, int screenHeight) {
    const std::size_t screen = std::size_t(std::max(screenWidth, 0)) * std::size_t(std::max(screenHeight, 0)) * 4;
    return std::max(kDefaultLimit, screen * kScreensFitted);
}

void CSurfaceBudget::SetLimit(std::size_t bytes) {
    g_limit = bytes;
}

std::size_t CSurfaceBudget::Limit() {
    return g_limit;
}

std::size_t CSurfaceBudget::InUse() {
    return g_inUse;
}

bool CSurfaceBudget::Reserve(std::size_t bytes) {
    std::size_t used = g_inUse.load();
    do {
        // Written as used > limit - bytes so the test cannot overflow. When another thread changes
        // g_inUse, compare_exchange_weak reloads used and the test runs again.
        if (bytes > g_limit.load() || used > g_limit.load() - bytes) {
            g_refused = true;
            return true;
        }
    } while (!g_inUse.compare_exchange_weak(used, used + bytes));
    return false;
}

void CSurfaceBudget::Release(std::size_t bytes) {
    // The subtraction is clamped so the count cannot wrap below zero. The load and the subtraction
    // are two separate atomic steps.
    g_inUse -= std::min(bytes, g_inUse.load());
}

bool CSurfaceBudget::TakeRefusal() {
    return g_refused.exchange(false);
}

} // namespace velmora
