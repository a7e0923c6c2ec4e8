// Animation layer.
#include "display/AnimationLayer.h"

#include <chrono>

namespace velmora {

CAnimationLayer::CAnimationLayer(CMillisecondClock clock) : m_clock(std::move(clock)) {}

// With a clock supplied its value is used as is; otherwise steady_clock milliseconds are cut to 32
// bits, so the value wraps after 2^32 ms (about 49.7 days). UpdateFrame subtracts unsigned values,
// so a single wrap between start and now still gives the right elapsed time.
std::uint32_t CAnimationLayer::Now() const {
    if (m_clock)
        return m_clock();
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Without copyState the copy keeps only the clock and has no frames, so GetCurrentFrame on it
// returns null. With it, copying the map copies the shared_ptr entries, so both objects share the
// same frame layers.
std::shared_ptr<IDisplayObject> CAnimationLayer::Clone(bool copyState) const {
    auto copy = std::make_shared<CAnimationLayer>(m_clock);
    if (copyState) {
        copy->CopyDisplayState(*this);
        copy->m_frames = m_frames;
        copy->m_startTime = m_startTime;
        copy->m_currentKey = m_currentKey;
        copy->m_loop = m_loop;
    }
    return copy;
}

// Null both when the current key has no entry and when its entry is an end marker with no layer.
std::shared_ptr<ILayer> CAnimationLayer::GetCurrentFrame() const {
    auto it = m_frames.find(m_currentKey);
    return it == m_frames.end() ? nullptr : it->second;
}

// All four size getters follow the frame shown now and give 0 when there is none.
float CAnimationLayer::GetRight() const {
    auto frame = GetCurrentFrame();
    return frame ? frame->GetRight() : 0;
}

float CAnimationLayer::GetBottom() const {
    auto frame = GetCurrentFrame();
    return frame ? frame->GetBottom() : 0;
}

float CAnimationLayer::GetWidth() const {
    auto frame = GetCurrentFrame();
    return frame ? frame->GetWidth() : 0;
}

float CAnimationLayer::GetHeight() const {
    auto frame = GetCurrentFrame();
    return frame ? frame->GetHeight() : 0;
}

// The frame has its own position and anchor, so its bounds are measured through both transforms.
void CAnimationLayer::UnionBounds(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const {
    auto frame = GetCurrentFrame();
    if (!frame)
        return;
    // A caller that has not applied this layer's transform gets it added here. The frame is then
    // passed false, so it applies its own transform on top.
    CMatrix2D world = m;
    if (!transformed)
        ApplyTransform(world);
    frame->UnionBounds(bounds, world, false);
}

void CAnimationLayer::AppendOutline(COutlines& outlines, const CMatrix2D& m, bool transformed) const {
    auto frame = GetCurrentFrame();
    if (!frame)
        return;
    CMatrix2D world = m;
    if (!transformed)
        ApplyTransform(world);
    frame->AppendOutline(outlines, world, false);
}

// The frame is chosen just before drawing. The frame is drawn with this object's world matrix as
// its parent, and the flags are not passed on.
void CAnimationLayer::OnDraw(const CMatrix2D& world, float alpha, int /*flags*/) {
    UpdateFrame();
    if (auto frame = GetCurrentFrame())
        frame->Draw(world, alpha);
}

void CAnimationLayer::OnUpdate(const CMatrix2D& world, float alpha, int flags) {
    UpdateFrame();
    CDisplayObject::OnUpdate(world, alpha, flags);
}

// Restarts timing at the current clock value with only key 0 filled. Any old end marker and later
// frames are dropped.
void CAnimationLayer::Init(std::shared_ptr<ILayer> first) {
    m_frames.clear();
    m_frames[0] = std::move(first);
    m_startTime = Now();
    m_currentKey = 0;
    m_loop = -1;
    AddDirtyFlags(kDirtyAppearance);
}

// Only replacing the entry now shown changes what is drawn, so other keys set no dirty bits until
// UpdateFrame reaches them.
void CAnimationLayer::AddFrame(std::uint32_t time, std::shared_ptr<ILayer> layer) {
    m_frames[time] = std::move(layer);
    if (time == m_currentKey)
        AddDirtyFlags(kDirtyAppearance);
}

// Example: frames {0:A, 100:B, 300:end}, loop 1, start 0, now 750. Elapsed 750 passes B, then the
// end: 750/300 = 2 repetitions, cut to 1, so loop becomes 0, start becomes 300 and key becomes 0.
// The next pass has elapsed 450 and reaches B. The end entry then stops at loop 0, so B stays
// shown.
void CAnimationLayer::UpdateFrame() {
    const std::uint32_t now = Now();
    // After each wrap the search runs again from key 0 against the reduced elapsed time.
    for (;;) {
        auto current = m_frames.find(m_currentKey);
        if (current == m_frames.end())
            return;
        const std::uint32_t elapsed = now - m_startTime;
        bool repeated = false;
        for (auto it = std::next(current); it != m_frames.end(); ++it) {
            // The map is sorted by time, so the first key beyond elapsed ends the search.
            if (it->first > elapsed)
                break;
            if (it->second) {
                m_currentKey = it->first;
                AddDirtyFlags(kDirtyAppearance);
                // Later frames that have also been passed are taken in the same sweep.
                continue;
            }
            // An end entry at 0 would repeat forever without time passing.
            if (m_loop == 0 || it->first == 0)
                break;
            // Whole repetitions are passed at once (each counting the loop down), so a long pause between
            // draws costs no more than a short one.
            std::uint32_t repetitions = elapsed / it->first;
            // A negative loop count skips the cap, so repetitions go on without limit.
            if (m_loop > 0) {
                if (repetitions > static_cast<std::uint32_t>(m_loop))
                    repetitions = static_cast<std::uint32_t>(m_loop);
                m_loop -= static_cast<int>(repetitions);
            }
            // Example with loop -1: elapsed 750 and an end at 300 give 2 repetitions, so start
            // moves on by 600 and elapsed becomes 150.
            m_startTime += repetitions * it->first;
            m_currentKey = 0;
            AddDirtyFlags(kDirtyAppearance);
            repeated = true;
            break;
        }
        if (!repeated)
            return;
    }
}

} // namespace velmora
