// CScreenTags: the tags that act on the screen as a whole (flip, trans, takess, savess) and the transition state
// the engine asks about while the script waits for a transition.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/Screenshot.h"
#include "script/TagContext.h"

namespace velmora {

class CScriptBlock;
class CStage;
class CTweenManager;
struct TTransOutcome;

class CScreenTags {
public:
    CScreenTags(const CTagContext& context, CStage& stage, CTweenManager& tweens);
    CScreenTags(const CScreenTags&) = delete;
    CScreenTags& operator=(const CScreenTags&) = delete;

    // Adds flip, trans, takess and savess to the context's registry.
    void Register();

    bool IsTransitionRunning() const;
    // Completes the transition's tween and ends the transition. The script's tween wait (input "0") ends with it;
    // an effect wait is left by the engine, which polls it.
    void EndTransition();
    // The picture of a reset: a cross-fade from the shown pages to the edit pages over `milliseconds`. The engine
    // waits for it in its effect wait.
    void StartResetTransition(std::uint32_t milliseconds);
    // Forgets the transition's tween and wait (engine reset); the tweens themselves are dropped by their manager.
    void Reset();

    const CScreenshot& Screenshot() const { return m_screenshot; }

    void Flip(const CScriptBlock& block, bool restoring);
    void Trans(const CScriptBlock& block, bool restoring);
    void Takess(const CScriptBlock& block, bool restoring);
    void Savess(const CScriptBlock& block, bool restoring);

private:
    // Registers the tween of a started cross-fade or rule transition.
    void StartTween(const TTransOutcome& outcome);
    // The end of the transition of `generation` (its tween ended, or the player cut it short).
    void OnTransitionEnd(std::uint64_t generation);

    CTagContext m_context;
    CStage& m_stage;
    CTweenManager& m_tweens;
    CScreenshot m_screenshot;
    // Each transition has its own generation: a replaced transition's tween keeps running with nothing to show.
    std::uint64_t m_generation = 0;
    int m_tweenId = 0;
    // The script waits in the tween wait (status 4) until the transition ends.
    bool m_holdsTweenWait = false;
};

} // namespace velmora
