// The anime tag: builds an animation layer frame by frame (init, add, end).
#include "display/AnimationLayer.h"
#include "display/ImageLayer.h"
#include "display/LayerTags.h"
#include "display/LayerTagsMessages.h"
#include "display/Stage.h"
#include "display/TweenManager.h"
#include "display/VelmoraLayer.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "render/SurfaceManager.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"

namespace velmora {

using namespace layermsg;

// Returns an image layer with its surface, its optional mask and a centred anchor. While debug
// skipping it returns an empty image layer and loads nothing, so callers still get a non-null
// frame. It returns null when the file is missing or the mask is missing or not gray, and it first
// releases any surfaces it had loaded.
std::shared_ptr<ILayer> CLayerTags::LoadAnimationFrame(const CScriptBlock& block) {
    const auto& renderer = m_stage.GetRenderer();
    std::shared_ptr<ILayer> layer = std::make_shared<CImageLayer>(renderer);
    if (IsDebugSkipping())
        return layer;
    CSurfaceManager& surfaces = m_stage.GetSurfaces();
    const std::string& file = ParamText(block, "file");
    // An empty file name skips Load and is reported like a missing file.
    std::shared_ptr<ISurface> image = file.empty() ? nullptr : surfaces.Load(file);
    if (!image) {
        Report(block, kFileNotFound);
        return nullptr;
    }
    std::shared_ptr<ISurface> mask;
    if (block.HasParam("mask")) {
        mask = surfaces.Load(ParamText(block, "mask"));
        // A mask is accepted only in gray format. A non-gray mask that did load is released along
        // with the image.
        if (!mask || mask->GetFormat() != kFormatGray) {
            Report(block, kFileNotFound);
            if (mask)
                surfaces.Release(mask);
            surfaces.Release(image);
            return nullptr;
        }
    }
    if (ParamText(block, "economize") == "1") {
        image->Economize();
        if (mask)
            mask->Economize();
    }
    layer->SetSurface(image);
    if (mask)
        layer->SetMask(mask);
    // The anchor is half the layer size, for example 320,240 for a 640x480 image.
    layer->SetAnchorX(layer->GetWidth() * 0.5f);
    layer->SetAnchorY(layer->GetHeight() * 0.5f);
    return layer;
}

void CLayerTags::RegisterAnimeTags() {
    Bind("anime", {"id", "file", "mask", "economize", "loop", "mode", "time"}, &CLayerTags::Anime);
}

// anime id mode=init file [mask economize loop] [common properties] | mode=add file time | mode=end time
void CLayerTags::Anime(const CScriptBlock& block, bool restoring) {
    const std::string& id = ParamText(block, "id");
    const std::string& mode = ParamText(block, "mode");
    // init needs only the first frame. Add and end entries come from later tags.
    if (mode == "init") {
        std::shared_ptr<ILayer> frame = LoadAnimationFrame(block);
        if (!frame)
            return;
        // The common properties go on the first frame layer, not on the animation layer that wraps
        // it.
        ApplyCommonProperties(*frame, block);
        auto animation = std::make_shared<CAnimationLayer>(m_animationClock);
        animation->Init(frame);
        if (block.HasParam("loop"))
            animation->SetLoop(ParamInt(block, "loop"));
        // The old node is removed before inserting. A true result from InsertNode returns before
        // the log is touched.
        RemoveNode(id, restoring);
        if (InsertNode(block, id, std::make_shared<CVelmoraLayer>(m_stage.GetRenderer(), &m_tweens, animation)))
            return;
        if (!restoring)
            m_log.Reset(id, block);
        return;
    }
    if (mode != "add" && mode != "end") {
        Report(block, kBadMode);
        return;
    }
    std::shared_ptr<CVelmoraLayer> node = FindNode(id);
    // add and end act only on a node whose edit object is an animation layer.
    auto animation = node ? std::dynamic_pointer_cast<CAnimationLayer>(node->PeekEditObject()) : nullptr;
    if (!animation) {
        Report(block, kAnimationNotFound);
        return;
    }
    std::shared_ptr<ILayer> frame;
    // For end the frame stays null, and AddFrame stores that as the end marker.
    if (mode == "add") {
        frame = LoadAnimationFrame(block);
        if (!frame)
            return;
    }
    // A negative time is stored at key 0. For example, time=-50 with add replaces the first frame,
    // and with end it places the end marker at 0, which UpdateFrame never repeats.
    const std::int32_t time = ParamInt(block, "time");
    animation->AddFrame(time < 0 ? 0u : static_cast<std::uint32_t>(time), frame);
    // The log is skipped while restoring, so replaying the log does not append the same entries
    // again.
    if (!restoring)
        m_log.Append(id, block);
}

} // namespace velmora
