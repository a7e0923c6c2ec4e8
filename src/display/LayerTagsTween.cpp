// lytween, lytweendel, tweenset and /tweenset.
#include <cstdlib>

#include "display/Easing.h"
#include "display/LayerTags.h"
#include "display/LayerTagsMessages.h"
#include "display/Stage.h"
#include "display/Tween.h"
#include "display/TweenManager.h"
#include "display/TweenQueue.h"
#include "display/TweenResume.h"
#include "display/VelmoraLayer.h"
#include "script/IScriptMachine.h"
#include "script/Status.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"

namespace velmora {

using namespace layermsg;

namespace {

// The property writer `param` names on the target, or an empty setter for any other word.
TTween<float>::CSetter ChooseSetter(const std::shared_ptr<IDisplayObject>& target, const std::string& param) {
    // Each setter captures the target's shared_ptr by copy, so a tween that holds the setter keeps
    // the display object alive even after the layer drops it.
    if (param == "left")
        return [target](float v) { target->SetLeft(v); };
    if (param == "top")
        return [target](float v) { target->SetTop(v); };
    if (param == "alpha")
        return [target](float v) { target->SetAlpha(v); };
    if (param == "xscale")
        return [target](float v) { target->SetXScale(v); };
    if (param == "yscale")
        return [target](float v) { target->SetYScale(v); };
    if (param == "rotate")
        return [target](float v) { target->SetRotate(v); };
    // An unknown param gives an empty function, and Lytween then returns without building a tween
    // or reporting anything.
    return {};
}

// Divisor from the script's number to the property's value: alpha 255 becomes 1.0 and xscale 50
// becomes 0.5, while left, top, rotate and any other word pass through unchanged.
double ScriptUnit(const std::string& param) {
    if (param == "alpha")
        return 255.0;
    if (param == "xscale" || param == "yscale")
        return 100.0;
    return 1.0;
}

} // namespace

// An id starting with '~' names a message layer: "~log" sets outMessageName to "log" and leaves
// outNode as passed. "!" names the stage root, and any other id goes to FindNode. Callers tell the
// two kinds apart by whether outNode is set, so they must pass an empty outNode.
std::shared_ptr<IDisplayObject> CLayerTags::FindTweenTarget(const std::string& id,
                                                            std::shared_ptr<CVelmoraLayer>& outNode,
                                                            std::string& outMessageName) const {
    if (!id.empty() && id[0] == '~') {
        outMessageName = id.substr(1);
        return FindMessageLayer(outMessageName);
    }
    outNode = id == "!" ? m_stage.GetRoot() : FindNode(id);
    return outNode;
}

// Attaches a tween queue's single id to a layer named inside tweenset. A layer that can no longer
// be found by then is skipped without a report.
void CLayerTags::AttachTweenId(const std::string& id, int tweenId) {
    std::shared_ptr<CVelmoraLayer> node;
    std::string messageName;
    if (!FindTweenTarget(id, node, messageName))
        return;
    if (node)
        node->AttachTween(tweenId);
    else
        m_messageTweens[messageName].insert(tweenId);
}

// Only the newest sync tween may end the script's wait. A tween whose token has been overtaken by
// a later ++m_syncToken returns here without touching the wait.
void CLayerTags::ResumeFromSync(std::uint64_t token) {
    if (token != m_syncToken)
        return;
    m_context.machine.EndOwnWait();
}

void CLayerTags::RegisterTweenTags() {
    Bind("lytween",
         CTagParameters::Target({"id", "param", "from", "to", "time", "msec", "delay", "ease", "loop", "repeat", "yoyo",
                                 "loopdelay", "sync", "delete", "resume"}),
         &CLayerTags::Lytween);
    Bind("lytweendel", {"id"}, &CLayerTags::Lytweendel);
    Bind("tweenset", {}, &CLayerTags::Tweenset);
    Bind("/tweenset", {}, &CLayerTags::TweensetEnd);
}

// Acts only while restoring a save whose tag carries "resume". A true result from
// DecodeTweenResume is reported as bad progress, and the tween then starts from its beginning.
void CLayerTags::ResumeSaved(const CScriptBlock& block, bool restoring, TTween<float>& tween) {
    const std::string* resume = block.FindParam("resume");
    if (!restoring || !resume)
        return;
    CTweenFields fields;
    bool started = false;
    std::int32_t offset = 0;
    if (DecodeTweenResume(*resume, fields, started, offset)) {
        Report(block, kBadTweenProgress);
        return;
    }
    const std::uint32_t now = m_context.machine.Now();
    tween.Resume(fields, started, offset, now);
    // The loaded picture shows the property where the tween is, not where it began.
    if (started)
        (void)tween.Update(now);
}

// Finished or destroyed tweens are pruned before the new one is added, so the list holds only live
// tweens. The kept copy drops "resume" so that RunningTweens always writes fresh progress rather
// than the progress that was loaded.
void CLayerTags::KeepRunning(const CScriptBlock& block, const std::shared_ptr<TTween<float>>& tween) {
    std::erase_if(m_running, [](const CRunningTween& running) {
        const auto alive = running.tween.lock();
        return !alive || alive->IsFinished();
    });
    CScriptBlock kept = block;
    kept.Params().erase("resume");
    m_running.push_back({std::move(kept), tween});
}

// Used for saving: each live, unfinished tween's tag comes back with a "resume" param encoding its
// fields, whether it has started, and the current time. ResumeSaved reads this back when the tag
// is replayed with restoring set.
std::vector<CScriptBlock> CLayerTags::RunningTweens() const {
    std::vector<CScriptBlock> blocks;
    const std::uint32_t now = m_context.machine.Now();
    for (const CRunningTween& running : m_running) {
        const auto tween = running.tween.lock();
        if (!tween || tween->IsFinished())
            continue;
        CScriptBlock block = running.block;
        block.SetParam("resume", EncodeTweenResume(tween->GetFields(), tween->IsStarted(), now));
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// lytween id param from to (time|msec) delay ease (loop|repeat|yoyo) loopdelay (sync|delete|target)
void CLayerTags::Lytween(const CScriptBlock& block, bool restoring) {
    const std::string& id = ParamText(block, "id");
    std::shared_ptr<CVelmoraLayer> node;
    std::string messageName;
    std::shared_ptr<IDisplayObject> target = FindTweenTarget(id, node, messageName);
    // Checked before the param, so a missing layer is reported even when the param word is
    // unknown.
    if (!target) {
        Report(block, kLayerNotFound);
        return;
    }
    const std::string& param = ParamText(block, "param");
    TTween<float>::CSetter setter = ChooseSetter(target, param);
    if (!setter)
        return;
    const double unit = ScriptUnit(param);
    // atof yields 0 for empty or non-numeric text. Example: alpha from=128 becomes 128/255 ≈
    // 0.502.
    const double from = std::atof(ParamText(block, "from").c_str()) / unit;
    const double to = std::atof(ParamText(block, "to").c_str()) / unit;
    // "time" wins over "msec" when both are given.
    const int duration = block.HasParam("time") ? ParamInt(block, "time") : ParamInt(block, "msec");
    auto tween = std::make_shared<TTween<float>>(setter, from, to, duration, ParamInt(block, "delay"),
                                                 EaseNumber(ParamText(block, "ease")));
    // Outside a tweenset the property jumps to its start value at once; a tween added to a queue
    // does not write it here.
    if (!m_queue)
        setter(static_cast<float>(from));
    // Only one repeat mode applies: loop over repeat, and repeat over yoyo.
    if (block.HasParam("loop"))
        tween->SetLoop(ParamInt(block, "loop"));
    else if (block.HasParam("repeat"))
        tween->SetLoop(ParamInt(block, "repeat"));
    else if (block.HasParam("yoyo"))
        tween->SetYoyo(ParamInt(block, "yoyo"));
    tween->SetLoopDelay(ParamInt(block, "loopdelay"));

    // A restored tween never makes the script wait. remove still tests the raw sync flag, so
    // "delete" is ignored whenever "sync" is present, even while restoring.
    const bool sync = ParamFlag(block, "sync") && !restoring;
    const bool remove = !ParamFlag(block, "sync") && ParamFlag(block, "delete");
    if (sync) {
        const std::uint64_t token = ++m_syncToken;
        tween->SetEndHandler([this, token] { ResumeFromSync(token); });
    } else if (remove) {
        // The end handler holds a copy of the tag, so Lydel removes the layer by the same id after
        // the tween ends.
        tween->SetEndHandler([this, block] { Lydel(block, false); });
    } else if (block.HasParam("file") || block.HasParam("label") || block.HasParam("handler")) {
        tween->SetEndHandler([this, block] { (void)m_context.machine.RunEventHandler(block); });
    }

    // Inside a tweenset the id is kept for TweensetEnd, which attaches the queue's single id. A
    // sync on any queued tween makes the whole set wait.
    if (m_queue) {
        m_queue->Append(tween);
        m_queueIds.push_back(id);
        m_queueSync = m_queueSync || sync;
    } else {
        // Progress is restored before registration, so the first frame of a loaded game already
        // shows the saved position.
        ResumeSaved(block, restoring, *tween);
        const int tweenId = m_tweens.Register(tween);
        if (node)
            node->AttachTween(tweenId);
        else
            m_messageTweens[messageName].insert(tweenId);
        if (sync)
            m_context.machine.EnterWait(kStatusOwnWait);
        // Only tweens outside a tweenset are recorded for saving; queued ones never reach
        // m_running.
        KeepRunning(block, tween);
    }

    // Replayed tags are already in the log, so the log is left alone.
    if (restoring)
        return;
    const CTweenFields& fields = tween->GetFields();
    // A tween started again on the same property replaces the older one in the log, and the end state of a finite
    // tween joins the layer's lyprop: the log grows with the layers and their properties, not with the tags run.
    if (fields.loop == -1 || fields.yoyo == -1 || remove) {
        m_log.Supersede(block, {"param", "delete"});
        return;
    }
    // A loaded game shows the state the tween ends in.
    const std::string& end = ParamText(block, fields.yoyo % 2 != 0 ? "from" : "to");
    CScriptBlock endState("lyprop", {{"id", id}, {param, end.empty() ? "0" : end}}, block.Line());
    m_log.AddLayerBlock(endState, {}, true);
}

// lytweendel id: every tween on the layer ends now, with its end value and end handler.
void CLayerTags::Lytweendel(const CScriptBlock& block, bool) {
    const std::string& id = ParamText(block, "id");
    std::shared_ptr<CVelmoraLayer> node;
    std::string messageName;
    if (!FindTweenTarget(id, node, messageName)) {
        Report(block, kLayerNotFound);
        return;
    }
    if (node) {
        node->FinishTweens();
        return;
    }
    // The set is moved into a local copy and its entry erased before the loop, so Finish's end
    // handlers can change m_messageTweens without disturbing the iteration.
    const std::set<int> ids = std::move(m_messageTweens[messageName]);
    m_messageTweens.erase(messageName);
    for (int tweenId : ids)
        m_tweens.Finish(tweenId);
}

// A second tweenset while one is open keeps adding to the same queue.
void CLayerTags::Tweenset(const CScriptBlock&, bool) {
    if (!m_queue)
        m_queue = std::make_shared<CTweenQueue>();
}

// Without an open tweenset this does nothing. Otherwise the whole queue is registered as one tween
// and attached to every layer named inside the set, and the set's state is cleared before any wait
// begins.
void CLayerTags::TweensetEnd(const CScriptBlock&, bool) {
    if (!m_queue)
        return;
    const int tweenId = m_tweens.Register(m_queue);
    for (const std::string& id : m_queueIds)
        AttachTweenId(id, tweenId);
    m_queue.reset();
    m_queueIds.clear();
    if (m_queueSync) {
        m_queueSync = false;
        m_context.machine.EnterWait(kStatusOwnWait);
    }
}

} // namespace velmora
