// The screen tags and the life of a transition: its tween, its end and the script's wait for it.
#include "display/ScreenTags.h"

#include <algorithm>
#include <vector>

#include "display/Stage.h"
#include "display/Transition.h"
#include "display/Tween.h"
#include "display/TweenManager.h"
#include "file/SaveDataFile.h"
#include "render/IGraphicsRenderer.h"
#include "render/SurfaceManager.h"
#include "script/IEngineModes.h"
#include "script/IScriptMachine.h"
#include "script/IScriptReport.h"
#include "script/ScriptBlock.h"
#include "script/Status.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"

namespace velmora {

CScreenTags::CScreenTags(const CTagContext& context, CStage& stage, CTweenManager& tweens)
    : m_context(context), m_stage(stage), m_tweens(tweens) {}

void CScreenTags::Register() {
    using TMember = void (CScreenTags::*)(const CScriptBlock&, bool);
    // The place recorded is the line of each bind below; the handlers follow in this file.
    auto bind = [this](const char* name, CTagParameters parameters, TMember member,
                       CCallSite where = CCallSite::Here()) {
        m_context.tags.Add(
            name, std::move(parameters),
            [this, member](const CScriptBlock& block, bool restoring) { (this->*member)(block, restoring); }, where);
    };
    bind("flip", {}, &CScreenTags::Flip);
    bind("trans", {"type", "time", "rule", "vague", "input"}, &CScreenTags::Trans);
    bind("takess", {}, &CScreenTags::Takess);
    bind("savess", {"width", "height", "file"}, &CScreenTags::Savess);
}

bool CScreenTags::IsTransitionRunning() const {
    return m_stage.GetTransitionState() != kTransitionNone;
}

void CScreenTags::EndTransition() {
    const int id = m_tweenId;
    if (id != 0 && m_tweens.Find(id))
        m_tweens.Finish(id); // runs OnTransitionEnd unless the tween already ended
    // The engine restores an effect wait itself; the tween wait is left here, as the tween's end would.
    OnTransitionEnd(m_generation);
}

void CScreenTags::StartResetTransition(std::uint32_t milliseconds) {
    TTransRequest request;
    request.type = "1";
    request.time = static_cast<int>(std::min<std::uint32_t>(milliseconds, 0x7FFFFFFF));
    const TTransOutcome outcome = StartTransition(m_stage, request, false);
    m_holdsTweenWait = false; // the engine waits in its effect wait, which ends when the transition does
    StartTween(outcome);
}

void CScreenTags::Reset() {
    ++m_generation;
    m_tweenId = 0;
    m_holdsTweenWait = false;
}

void CScreenTags::StartTween(const TTransOutcome& outcome) {
    const std::uint64_t generation = ++m_generation;
    std::shared_ptr<ITween> tween;
    if (outcome.kind == TTransOutcome::kCrossFade) {
        auto fade = std::make_shared<TTween<float>>(
            [this, generation](float alpha) {
                if (generation == m_generation)
                    SetCrossFadeAlpha(m_stage, alpha);
            },
            outcome.from, outcome.to, outcome.time);
        fade->SetEndHandler([this, generation] { OnTransitionEnd(generation); });
        tween = std::move(fade);
    } else if (outcome.kind == TTransOutcome::kRule) {
        auto wipe = std::make_shared<TTween<int>>(
            [this, generation](int step) {
                if (generation == m_generation)
                    m_stage.SetRuleStep(step);
            },
            outcome.from, outcome.to, outcome.time);
        wipe->SetEndHandler([this, generation] { OnTransitionEnd(generation); });
        tween = std::move(wipe);
    } else {
        return;
    }
    m_tweenId = m_tweens.Register(std::move(tween));
}

void CScreenTags::OnTransitionEnd(std::uint64_t generation) {
    if (generation != m_generation)
        return; // replaced, or ended by flip: nothing of it is shown any more
    m_tweenId = 0;
    if (IsTransitionRunning())
        velmora::EndTransition(m_stage);
    if (m_holdsTweenWait) {
        m_holdsTweenWait = false;
        if (m_context.machine.Status() == kStatusOwnWait)
            m_context.machine.RestoreStatus();
    }
    // An effect wait (status 2) ends on its next poll, which finds no transition running.
}

// flip: the edit pages become the shown pages; a running transition ends at once and its tween shows nothing more.
void CScreenTags::Flip(const CScriptBlock&, bool) {
    if (m_context.modes.IsDebugSkipping())
        return;
    ++m_generation;
    m_tweenId = 0;
    m_stage.Flip();
    if (m_holdsTweenWait) {
        // Only an event handler can flip while the script waits; the wait must not outlive its transition.
        m_holdsTweenWait = false;
        if (m_context.machine.Status() == kStatusOwnWait)
            m_context.machine.RestoreStatus();
    }
}

// trans type (0 flip, 1 cross-fade, 2 rule) time rule vague input
void CScreenTags::Trans(const CScriptBlock& block, bool) {
    if (m_context.modes.IsDebugSkipping())
        return;
    TTransRequest request;
    request.type = ParamText(block, "type");
    request.time = ParamInt(block, "time");
    request.rule = ParamText(block, "rule");
    request.vague = ParamInt(block, "vague");
    request.hasInput = block.HasParam("input");
    request.input = ParamText(block, "input");
    const bool wasWaiting = m_holdsTweenWait;
    const TTransOutcome outcome = StartTransition(m_stage, request, m_context.modes.IsSkipping());
    switch (outcome.kind) {
    case TTransOutcome::kFailed:
        m_context.report.Error(1, block, "%s", outcome.message.c_str());
        return;
    case TTransOutcome::kNothing:
        return;
    case TTransOutcome::kFlipped:
        ++m_generation;
        m_tweenId = 0;
        m_holdsTweenWait = false;
        if (m_context.machine.Status() != kStatusLoading) {
            m_context.machine.EnterWait(kStatusOwnWait);
            // A deadline of now ends the wait on the next frame's poll.
            m_context.machine.SetWaitDeadline(m_context.machine.Now());
        }
        return;
    default:
        break;
    }
    StartTween(outcome);
    if (wasWaiting && m_context.machine.Status() == kStatusOwnWait)
        return; // an event handler's transition replaced the one the script waits for: the wait carries over
    m_holdsTweenWait = false;
    if (m_context.machine.Status() == kStatusLoading)
        return;
    m_context.machine.EnterWait(outcome.waitStatus);
    m_holdsTweenWait = outcome.waitStatus == kStatusOwnWait;
}

// takess: the frame last presented, with the side-bar offsets of the layout at this moment.
void CScreenTags::Takess(const CScriptBlock&, bool) {
    const CStageLayout& layout = m_stage.GetLayout();
    m_screenshot.Take(*m_stage.GetRenderer(), layout.offsetX, layout.offsetY);
}

// savess width height file: the captured frame scaled into a PNG below the save-data folder.
void CScreenTags::Savess(const CScriptBlock& block, bool) {
    const int width = block.HasParam("width") ? ParamInt(block, "width") : m_stage.GetLogicalWidth();
    const int height = block.HasParam("height") ? ParamInt(block, "height") : m_stage.GetLogicalHeight();
    std::vector<std::uint8_t> png;
    std::string message;
    if (m_screenshot.MakeThumbnail(width, height, png, message)) {
        m_context.report.Error(1, block, "%s", message.c_str());
        return;
    }
    const std::string file = CScreenshot::ThumbnailFileName(ParamText(block, "file"));
    if (WriteSaveDataFile(file, png)) {
        m_context.report.Error(1, block, "%s", "ファイルに書き込めません。");
        return;
    }
    // Layers that load the thumbnail afterwards must read the new file, not a cached copy of the old one.
    m_stage.GetSurfaces().Uncache(file);
}

} // namespace velmora
