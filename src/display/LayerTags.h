// CLayerTags: the layer, tween and animation tags of the scenario language and what they share: the screen's
// layer tree, the tween manager, the layer command log and the open tween queue.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/AnimationLayer.h"
#include "display/LayerCommandLog.h"
#include "script/IEngineModes.h"
#include "script/ScriptBlock.h"
#include "script/TagContext.h"
#include "script/TagRegistry.h"

namespace velmora {

class CScriptBlock;
class CStage;
class CTweenManager;
class CTweenQueue;
class CVelmoraLayer;
template <typename T> class TTween;
class IDisplayObject;
class ISurface;

class CLayerTags {
public:
    // Sound-finish handlers live with the sounds; the sound subsystem installs this. A null handler removes;
    // an empty id means the default handler.
    using CSoundFinishSetter = std::function<void(const std::string& id, const CScriptBlock* handler)>;

    CLayerTags(const CTagContext& context, CStage& stage, CTweenManager& tweens);
    ~CLayerTags();
    CLayerTags(const CLayerTags&) = delete;
    CLayerTags& operator=(const CLayerTags&) = delete;

    // Adds every tag of this family (and the var operation get_layer_info) to the context's registry.
    void Register();

    CLayerCommandLog& GetLog() { return m_log; }
    // The lytween blocks whose tweens still run, each with the tween's progress in the parameter "resume": run
    // again while a saved game is restored, such a block continues its tween where it was.
    std::vector<CScriptBlock> RunningTweens() const;
    // Back to a fresh start (engine reset): no open tween queue, no waiting sync tween, an empty log.
    void Reset();
    void SetSoundFinishSetter(CSoundFinishSetter setter) { m_soundFinish = std::move(setter); }
    // The clock animation layers follow (the engine clock); a steady process clock when not set.
    void SetAnimationClock(CMillisecondClock clock) { m_animationClock = std::move(clock); }
    bool IsTweenQueueOpen() const { return m_queue != nullptr; }
    // Tween ids running on message layers, by message layer name.
    std::map<std::string, std::set<int>>& GetMessageLayerTweens() { return m_messageTweens; }

    // The tags; `restoring` is set while logged blocks are replayed after a load.
    void Lyc(const CScriptBlock& block, bool restoring);
    void Lydel(const CScriptBlock& block, bool restoring);
    void Lyrename(const CScriptBlock& block, bool restoring);
    void Lyprop(const CScriptBlock& block, bool restoring);
    void Lyevent(const CScriptBlock& block, bool restoring);
    void Lydrag(const CScriptBlock& block, bool restoring);
    void Lyedit(const CScriptBlock& block, bool restoring);
    void Lysave(const CScriptBlock& block, bool restoring);
    void SetOnLayerEvent(const CScriptBlock& block, bool restoring);
    void SetOnEngineEvent(const CScriptBlock& block, bool restoring);
    void SetOnPush(const CScriptBlock& block, bool restoring);
    void SetOnSoundFinish(const CScriptBlock& block, bool restoring);
    void Lytween(const CScriptBlock& block, bool restoring);
    void Lytweendel(const CScriptBlock& block, bool restoring);
    void Tweenset(const CScriptBlock& block, bool restoring);
    void TweensetEnd(const CScriptBlock& block, bool restoring);
    void Anime(const CScriptBlock& block, bool restoring);

    // Shared helpers.
    std::shared_ptr<CVelmoraLayer> FindNode(const std::string& path) const;
    // Inserts the node at path (missing containers on the way are made); true after reporting when a node on the
    // way cannot hold children (an image, text, animation or video layer).
    [[nodiscard]] bool InsertNode(const CScriptBlock& block, const std::string& path,
                                  const std::shared_ptr<CVelmoraLayer>& node);
    // Removes the node at path with its subtree (and, unless restoring, their logs).
    void RemoveNode(const std::string& path, bool restoring);
    // The message layer named by the text after "~" (empty: the default one), or null.
    std::shared_ptr<IDisplayObject> FindMessageLayer(const std::string& name) const;
    // Whether the engine fast-forwards to a target position (debug skip): no images are loaded then.
    bool IsDebugSkipping() const { return m_context.modes.IsDebugSkipping(); }
    // A blank surface of the renderer from a colour text (opaque for 6 hex digits, else 0xAARRGGBB); null when
    // the size is not positive or the surface would exceed the size limit.
    std::shared_ptr<ISurface> MakeColorSurface(int width, int height, const std::string& color) const;

    // The common property parameters (left … visible) applied straight to one display object.
    static void ApplyCommonProperties(IDisplayObject& object, const CScriptBlock& block);
    // Splits at "," with "\\" taking the next character literally.
    static std::vector<std::string> SplitEscaped(const std::string& text);

private:
    using THandler = void (CLayerTags::*)(const CScriptBlock& block, bool restoring);
    // Adds a tag this object serves; the place recorded is the line of the caller, beside the handler.
    void Bind(const char* name, CTagParameters parameters, THandler handler, CCallSite where = CCallSite::Here());
    // Each in the file of the handlers it registers.
    void RegisterTreeTags();
    void RegisterPropTags();
    void RegisterEventTags();
    void RegisterEditTags();
    void RegisterTweenTags();
    void RegisterAnimeTags();

    // The script message report (level 1) with the tag's block; the message is engine text.
    void Report(const CScriptBlock& block, const char* message) const;
    // Builds the callable a layer runs for an event: it hands the handler block to the engine's delivery.
    std::function<void()> MakeEventHandler(int kind, bool penetrating, const CScriptBlock& handler);
    void ApplyTreeProperties(CVelmoraLayer& node, const CScriptBlock& block);
    // A frame layer of an animation from `file` and `mask`; null after reporting.
    std::shared_ptr<ILayer> LoadAnimationFrame(const CScriptBlock& block);
    // Ends the script's wait for a sync tween, unless a later sync tween took the wait over.
    void ResumeFromSync(std::uint64_t token);
    // The display object a tween tag names: the root ("!"), a message layer ("~name") or a tree node.
    std::shared_ptr<IDisplayObject> FindTweenTarget(const std::string& id, std::shared_ptr<CVelmoraLayer>& outNode,
                                                    std::string& outMessageName) const;
    // Validates every image of the node (one, or each animation frame's), then runs the pixel operation of
    // lyedit on a private copy of each; the message on failure, else null.
    const char* EditAllPixels(CVelmoraLayer& node, const CScriptBlock& block);
    void AttachTweenId(const std::string& id, int tweenId);
    // A replayed lytween carrying the progress of a saved game's tween continues from it.
    void ResumeSaved(const CScriptBlock& block, bool restoring, TTween<float>& tween);
    void KeepRunning(const CScriptBlock& block, const std::shared_ptr<TTween<float>>& tween);
    // The var operation get_layer_info, written under `name`.
    void WriteLayerInfo(const CScriptBlock& block, const std::string& name) const;

    CTagContext m_context;
    CStage& m_stage;
    CTweenManager& m_tweens;
    CLayerCommandLog m_log;
    CSoundFinishSetter m_soundFinish;
    CMillisecondClock m_animationClock;
    std::shared_ptr<CTweenQueue> m_queue;
    std::vector<std::string> m_queueIds;
    // A sync tween was put into the open queue: the script waits once the queue starts.
    bool m_queueSync = false;
    std::uint64_t m_syncToken = 0;
    std::map<std::string, std::set<int>> m_messageTweens;
    // The tweens lytween started outside a queue, with their blocks.
    struct CRunningTween {
        CScriptBlock block;
        std::weak_ptr<TTween<float>> tween;
    };
    std::vector<CRunningTween> m_running;
};

} // namespace velmora
