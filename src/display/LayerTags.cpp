// The layer tags' shared state, their registration, and the tags that create, remove, move and drag layers.
#include "display/LayerTags.h"

#include <cstdlib>
#include <optional>
#include <variant>

#include "display/ImageLayer.h"
#include "display/LayerInfo.h"
#include "display/LayerTagsMessages.h"
#include "display/Stage.h"
#include "display/TweenManager.h"
#include "display/TweenQueue.h"
#include "display/VelmoraLayer.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "render/SurfaceBudget.h"
#include "render/SurfaceManager.h"
#include "script/IScriptReport.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "variables/VelmoraVariables.h"

namespace velmora {

using namespace layermsg;

// The tags keep references to the context, stage and tween manager, which must outlive this
// object.
CLayerTags::CLayerTags(const CTagContext& context, CStage& stage, CTweenManager& tweens)
    : m_context(context), m_stage(stage), m_tweens(tweens) {}

CLayerTags::~CLayerTags() = default;

void CLayerTags::Register() {
    RegisterTreeTags();
    RegisterPropTags();
    RegisterEventTags();
    RegisterEditTags();
    RegisterTweenTags();
    RegisterAnimeTags();
}

// The handler is wrapped in a lambda capturing this, so the registry calls back into this object
// as long as the tag stays registered; the restoring flag is passed through unchanged.
void CLayerTags::Bind(const char* name, CTagParameters parameters, THandler handler, CCallSite where) {
    m_context.tags.Add(
        name, std::move(parameters),
        [this, handler](const CScriptBlock& block, bool restoring) { (this->*handler)(block, restoring); }, where);
}

void CLayerTags::RegisterTreeTags() {
    Bind("lyc", {"id", "file", "width", "height", "color", "mask", "economize"}, &CLayerTags::Lyc);
    Bind("lydel", {"id"}, &CLayerTags::Lydel);
    // animedel reuses the lydel handler, so it removes whatever node is at the id.
    Bind("animedel", {"id"}, &CLayerTags::Lydel);
    Bind("lyrename", {"id", "to"}, &CLayerTags::Lyrename);
    Bind("lydrag", {"id"}, &CLayerTags::Lydrag);
    m_context.tags.AddVarOperation(
        "get_layer_info", [this](const CScriptBlock& block, const std::string& name) { WriteLayerInfo(block, name); });
}

// var system=get_layer_info [id] [style=map]: one layer's record, or every layer of the tree.
void CLayerTags::WriteLayerInfo(const CScriptBlock& block, const std::string& name) const {
    const auto& root = m_stage.GetRoot();
    if (!root)
        return;
    // The optional keeps an absent id apart from an empty one, so only a missing parameter asks
    // for every layer.
    std::optional<std::string> id;
    if (const std::string* value = block.FindParam("id"))
        id = *value;
    CVelmoraVariables& variables = m_context.variables;
    for (const auto& [key, value] : GetLayerInfo(*root, id, ParamText(block, "style"))) {
        // Each field lands under the variable's name, e.g. name "info" and key "left" give
        // "info.left"; integers are narrowed to 32 bits.
        const std::string variable = name + "." + key;
        if (const auto* number = std::get_if<long long>(&value))
            variables.SetInteger(variable, static_cast<std::int32_t>(*number));
        else
            variables.SetString(variable, std::get<std::string>(value));
    }
}

void CLayerTags::Reset() {
    m_queue.reset();
    m_queueIds.clear();
    m_queueSync = false;
    ++m_syncToken; // a sync tween still running must not resume a later wait
    m_messageTweens.clear();
    m_running.clear();
    m_log.Clear();
}

void CLayerTags::Report(const CScriptBlock& block, const char* message) const {
    // The message goes through "%s" so a percent sign in it is printed, not read as a format.
    m_context.report.Error(1, block, "%s", message);
}

std::shared_ptr<CVelmoraLayer> CLayerTags::FindNode(const std::string& path) const {
    const auto& root = m_stage.GetRoot();
    // Null when there is no root, no node at the path, or the node is not a CVelmoraLayer; the
    // lookup reads edit children, so uncommitted nodes are found.
    return root ? std::dynamic_pointer_cast<CVelmoraLayer>(root->GetChild(path)) : nullptr;
}

void CLayerTags::RemoveNode(const std::string& path, bool restoring) {
    std::vector<std::string> removed;
    // The stage fills the list of removed paths, but only the path itself is erased from the log,
    // and only outside restoring.
    m_stage.RemoveLayer(path, removed);
    if (!restoring)
        m_log.Erase(path);
}

// Returns true on failure, so callers return early on true.
bool CLayerTags::InsertNode(const CScriptBlock& block, const std::string& path,
                            const std::shared_ptr<CVelmoraLayer>& node) {
    // The tree only descends into containers: under an image layer (or a text, animation or video node) the
    // insertion is dropped, and a later tag would not find the layer.
    if (LayerPathDepth(path) > kMaxLayerPathDepth) {
        Report(block, kLayerPathTooDeep);
        return true;
    }
    const auto& root = m_stage.GetRoot();
    root->SetChild(path, node);
    // SetChild reports nothing, so success is checked by reading the path back: a parent that is
    // not a container leaves another node or none there.
    if (root->GetChild(path) == node)
        return false;
    Report(block, kParentNotContainer);
    return true;
}

std::shared_ptr<IDisplayObject> CLayerTags::FindMessageLayer(const std::string& name) const {
    auto& layers = m_stage.GetMessageLayers();
    auto it = layers.find(name);
    // Only an empty name falls back to the current message layer; an unknown non-empty name gives
    // null.
    if (it == layers.end() && name.empty())
        it = layers.find(m_stage.GetCurrentMessageLayer());
    return it == layers.end() ? nullptr : it->second.layer;
}

std::shared_ptr<ISurface> CLayerTags::MakeColorSurface(int width, int height, const std::string& color) const {
    if (!IsAcceptableImageSize(width, height, kFormatAlpha))
        return nullptr;
    // A "0x" or "0X" prefix is not counted as digits; strtoul with base 16 accepts it when
    // parsing.
    const std::size_t digits =
        color.size() >= 2 && color[0] == '0' && (color[1] == 'x' || color[1] == 'X') ? color.size() - 2 : color.size();
    // Exactly six digits make an opaque colour with the top byte forced to 0xFF, so "0xFF0000"
    // gives 0xFFFF0000 on an opaque surface; any other length keeps the parsed value on a surface
    // with alpha.
    const bool opaque = digits == 6;
    std::uint32_t value = static_cast<std::uint32_t>(std::strtoul(color.c_str(), nullptr, 16));
    if (opaque)
        value |= 0xFF000000u;
    const auto& renderer = m_stage.GetRenderer();
    std::shared_ptr<ISurface> surface = renderer ? renderer->CreateSurface() : nullptr;
    if (!surface || surface->Create(width, height, opaque ? kFormatOpaque : kFormatAlpha, false))
        return nullptr;
    surface->Fill(value);
    return surface;
}

// lyc id file [width height color] [mask] [economize]
void CLayerTags::Lyc(const CScriptBlock& block, bool restoring) {
    const std::string& id = ParamText(block, "id");
    const auto& renderer = m_stage.GetRenderer();
    // While debug skipping no file is loaded: an empty image layer takes the id so later tags
    // still find it, and it is still logged.
    if (IsDebugSkipping()) {
        RemoveNode(id, restoring);
        if (InsertNode(block, id,
                       std::make_shared<CVelmoraLayer>(renderer, &m_tweens, std::make_shared<CImageLayer>(renderer))))
            return;
        if (!restoring)
            m_log.Reset(id, block);
        return;
    }
    CSurfaceManager& surfaces = m_stage.GetSurfaces();
    const std::string& file = ParamText(block, "file");
    (void)CSurfaceBudget::TakeRefusal(); // only a refusal while this tag loads is this tag's
    std::shared_ptr<ISurface> image = file.empty() ? nullptr : surfaces.Load(file);
    // Only a surface loaded through the surface manager is released on failure; a colour surface
    // made here is not.
    const bool cached = image != nullptr;
    if (!image && block.HasParam("width") && block.HasParam("height") && block.HasParam("color"))
        image = MakeColorSurface(ParamInt(block, "width"), ParamInt(block, "height"), ParamText(block, "color"));
    if (!image) {
        // A refusal taken since the call above means the surface budget rejected this load, which
        // is reported apart from a missing file.
        Report(block, CSurfaceBudget::TakeRefusal() ? kSurfaceMemoryExhausted : kFileNotFound);
        return;
    }
    std::shared_ptr<ISurface> mask;
    if (block.HasParam("mask")) {
        mask = surfaces.Load(ParamText(block, "mask"));
        // The layer would silently drop a mask of another size; the script hears about it instead.
        if (!mask || mask->GetFormat() != kFormatGray || mask->GetWidth() != image->GetWidth() ||
            mask->GetHeight() != image->GetHeight()) {
            Report(block, kFileNotFound);
            if (mask)
                surfaces.Release(mask);
            if (cached)
                surfaces.Release(image);
            return;
        }
    }
    // Only the exact text "1" enables economizing.
    if (ParamText(block, "economize") == "1") {
        image->Economize();
        if (mask)
            mask->Economize();
    }
    std::shared_ptr<ILayer> layer = std::make_shared<CImageLayer>(renderer);
    layer->SetSurface(image);
    if (mask)
        layer->SetMask(mask);
    // The anchor goes to the centre: a 640 by 480 image gets anchor 320, 240.
    layer->SetAnchorX(layer->GetWidth() * 0.5f);
    layer->SetAnchorY(layer->GetHeight() * 0.5f);
    // Any node already at id is removed first, so lyc replaces a layer rather than merging with
    // it.
    RemoveNode(id, restoring);
    if (InsertNode(block, id, std::make_shared<CVelmoraLayer>(renderer, &m_tweens, layer))) {
        if (mask)
            surfaces.Release(mask);
        if (cached)
            surfaces.Release(image);
        return;
    }
    // The block is logged for this id only outside restoring, so replaying the log does not record
    // it again.
    if (!restoring)
        m_log.Reset(id, block);
}

// lydel id / animedel id: no message when the layer is missing.
void CLayerTags::Lydel(const CScriptBlock& block, bool restoring) {
    RemoveNode(ParamText(block, "id"), restoring);
}

// lyrename id to
void CLayerTags::Lyrename(const CScriptBlock& block, bool restoring) {
    const std::string& from = ParamText(block, "id");
    const std::string& to = ParamText(block, "to");
    std::shared_ptr<CVelmoraLayer> node = FindNode(from);
    if (!node) {
        Report(block, kLayerNotFound);
        return;
    }
    // A node cannot move into its own subtree; a target whose parent is not a container takes nothing.
    if (from == to || CLayerCommandLog::IsAtOrBelow(to, from))
        return;
    // The node is inserted at the target before it leaves the source, so a failed insertion leaves
    // it where it was.
    if (InsertNode(block, to, node))
        return;
    // Only the old entry is unlinked; the node itself lives on under the new path.
    m_stage.GetRoot()->SetChild(from, nullptr);
    if (!restoring)
        m_log.Rename(from, to);
}

// lydrag id
void CLayerTags::Lydrag(const CScriptBlock& block, bool) {
    // The restoring flag is ignored, so a drag begins during restoring as well.
    std::shared_ptr<CVelmoraLayer> node = FindNode(ParamText(block, "id"));
    if (!node) {
        Report(block, kLayerNotFound);
        return;
    }
    node->BeginDrag();
}

} // namespace velmora
