// Transition start and end.
#include "display/Transition.h"

#include <algorithm>

#include "display/ILayer.h"
#include "display/Stage.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "render/ImageScaler.h"

namespace velmora {

int TransitionWaitStatus(const TTransRequest& request, bool skipping) {
    if (request.hasInput && request.input == "0")
        return kStatusOwnWait;
    if (request.hasInput && request.input == "2")
        return skipping ? kStatusEffectWait : kStatusOwnWait;
    return kStatusEffectWait;
}

bool LoadRuleSurface(CStage& stage, const std::string& file, std::shared_ptr<ISurface>& outRule,
                     std::string& outMessage) {
    std::shared_ptr<ISurface> rule = stage.GetRenderer()->CreateSurface();
    if (!rule || stage.GetLoaders()->Load(*rule, file) || rule->GetWidth() < 1 || rule->GetHeight() < 1) {
        outMessage = kRuleLoadMessage;
        return true;
    }
    if (rule->GetFormat() != kFormatGray) {
        outMessage = kRuleFormatMessage;
        return true;
    }
    const int width = stage.GetLogicalWidth(), height = stage.GetLogicalHeight();
    if (rule->GetWidth() != width || rule->GetHeight() != height) {
        std::shared_ptr<ISurface> tiled = stage.GetRenderer()->CreateSurface();
        if (!tiled || tiled->Create(width, height, kFormatGray, false)) {
            outMessage = kRuleLoadMessage;
            return true;
        }
        rule->Lock();
        tiled->Lock();
        TileImage(rule->GetLine(0), rule->GetPitch(), rule->GetWidth(), rule->GetHeight(), tiled->GetLine(0),
                  tiled->GetPitch(), width, height, 1);
        tiled->Unlock();
        rule->Unlock();
        rule = std::move(tiled);
    }
    outRule = std::move(rule);
    return false;
}

void SetCrossFadeAlpha(CStage& stage, float alpha) {
    if (stage.GetTransitionLayer())
        stage.GetTransitionLayer()->SetAlpha(alpha);
}

namespace {

// A renderer may keep a transformed copy of the transition surface (the software one does when the screen is
// scaled); the surface is about to be redrawn with the new picture, so that copy must be made again.
void RefreshTransitionLayer(CStage& stage) {
    if (const auto& layer = stage.GetTransitionLayer())
        layer->AddDirtyFlags(kDirtyAppearance);
}

} // namespace

TTransOutcome StartTransition(CStage& stage, const TTransRequest& request, bool skipping) {
    TTransOutcome outcome;
    outcome.time = std::max(request.time, 0);
    if (request.type == "0") {
        stage.Flip();
        outcome.kind = TTransOutcome::kFlipped;
        outcome.waitStatus = kStatusOwnWait;
        return outcome;
    }
    if (request.type == "1") {
        stage.BeginTransition(kTransitionCrossFade);
        // A rule transition cut short by this one must not leave its mask on the transition layer.
        if (const auto& layer = stage.GetTransitionLayer()) {
            layer->SetMask(nullptr);
            layer->SetMaskTransition(-1, 0);
        }
        SetCrossFadeAlpha(stage, 0.0f);
        RefreshTransitionLayer(stage);
        outcome.kind = TTransOutcome::kCrossFade;
        outcome.from = 0.0f;
        outcome.to = 1.0f;
        outcome.waitStatus = TransitionWaitStatus(request, skipping);
        return outcome;
    }
    if (request.type == "2") {
        std::shared_ptr<ISurface> rule;
        if (LoadRuleSurface(stage, request.rule, rule, outcome.message)) {
            outcome.kind = TTransOutcome::kFailed;
            return outcome;
        }
        // A negative vague would turn the rule into a plain alpha mask; it is taken as a hard wipe instead.
        const int vague = std::max(request.vague, 0);
        stage.BeginTransition(kTransitionRule, rule, vague, -vague);
        // The rule alone decides the coverage: a cross-fade cut short by flip may have left its alpha behind.
        SetCrossFadeAlpha(stage, 1.0f);
        RefreshTransitionLayer(stage);
        outcome.kind = TTransOutcome::kRule;
        outcome.from = float(-vague);
        outcome.to = float(255 + vague);
        outcome.waitStatus = TransitionWaitStatus(request, skipping);
        return outcome;
    }
    return outcome;
}

void EndTransition(CStage& stage) {
    // Flip removes a rule mask, ends the state, asks for a re-render and commits the edit pages.
    stage.Flip();
}

} // namespace velmora
