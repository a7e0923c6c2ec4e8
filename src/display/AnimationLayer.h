// CAnimationLayer: a timed sequence of image layers; it shows the frame whose start time the clock has reached
// and repeats the sequence at its end entry as often as its loop count says.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "display/DisplayObject.h"
#include "display/ILayer.h"

namespace velmora {

// Milliseconds of the clock animations follow.
using CMillisecondClock = std::function<std::uint32_t()>;

class CAnimationLayer : public CDisplayObject {
public:
    // Start time (ms after the start) to frame; an entry without a layer marks the end of the sequence.
    using CFrames = std::map<std::uint32_t, std::shared_ptr<ILayer>>;

    // Without a clock the animation follows a steady millisecond clock of the process.
    explicit CAnimationLayer(CMillisecondClock clock = {});

    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
    float GetRight() const override;
    float GetBottom() const override;
    float GetWidth() const override;
    float GetHeight() const override;
    void UnionBounds(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const override;
    void AppendOutline(COutlines& outlines, const CMatrix2D& m, bool transformed) const override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;
    // The frame is chosen before drawing too, so a new frame counts as a change of the scene.
    void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;

    // Starts a new sequence now with this first frame at time 0; repeats forever until SetLoop.
    void Init(std::shared_ptr<ILayer> first);
    // Inserts or replaces the entry at time; an empty layer marks the end.
    void AddFrame(std::uint32_t time, std::shared_ptr<ILayer> layer);
    // Repetitions after the first pass: 0 plays once, a negative count repeats forever.
    void SetLoop(int loop) { m_loop = loop; }
    int GetLoop() const { return m_loop; }
    const CFrames& GetFrames() const { return m_frames; }
    std::uint32_t GetStartTime() const { return m_startTime; }
    std::uint32_t GetCurrentKey() const { return m_currentKey; }
    // The frame shown, or null.
    std::shared_ptr<ILayer> GetCurrentFrame() const;
    // Chooses the current frame for the clock.
    void UpdateFrame();
    // Animation layers alive in the process. Each follows a clock, so while any exists a frame may change with no
    // input at all.
    static std::size_t LiveCount() { return CLiveCount::s_live.load(std::memory_order_relaxed); }

private:
    struct CLiveCount {
        CLiveCount() { s_live.fetch_add(1, std::memory_order_relaxed); }
        CLiveCount(const CLiveCount&) : CLiveCount() {}
        CLiveCount& operator=(const CLiveCount&) = default;
        ~CLiveCount() { s_live.fetch_sub(1, std::memory_order_relaxed); }
        static inline std::atomic<std::size_t> s_live{0};
    };

    std::uint32_t Now() const;

    CMillisecondClock m_clock;
    CFrames m_frames;
    std::uint32_t m_startTime = 0;
    std::uint32_t m_currentKey = 0;
    int m_loop = -1;
    CLiveCount m_liveCount;
};

} // namespace velmora
