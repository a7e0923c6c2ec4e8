// The engine's layer-tree node.
#include "display/VelmoraLayer.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "file/Serializer.h"

namespace velmora {

// The host pointer may be null; StopTweens and FinishTweens then only forget their ids.
CVelmoraLayer::CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, ILayerHost* host)
    : CLayerSet(std::move(renderer)), m_host(host) {}

CVelmoraLayer::CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, ILayerHost* host,
                             std::shared_ptr<IDisplayObject> object)
    : CLayerSet(std::move(renderer), std::move(object)), m_host(host) {}

// Containers made here share this node's renderer and host, so tweens attached below them reach
// the same host.
std::shared_ptr<CLayerSet> CVelmoraLayer::MakeContainer() const {
    return std::make_shared<CVelmoraLayer>(GetRenderer(), m_host);
}

// A container copy starts with no object, and any other kind clones the shown object with
// Clone(true); the copy takes the node alpha and the single-page flag but not the video, the tween
// ids or the drag-suspension marks.
std::shared_ptr<CLayerSet> CVelmoraLayer::MakeCopy() const {
    std::shared_ptr<CVelmoraLayer> copy =
        GetKind() == kKindContainer ? std::make_shared<CVelmoraLayer>(GetRenderer(), m_host)
                                    : std::make_shared<CVelmoraLayer>(GetRenderer(), m_host, PeekShown()->Clone(true));
    copy->m_nodeAlpha = m_nodeAlpha;
    copy->m_singlePage = m_singlePage;
    return copy;
}

void CVelmoraLayer::Update(const CMatrix2D& parent, float parentAlpha) {
    if (m_video && m_video->IsPlaying())
        NoteSceneChange();
    CLayerSet::Update(parent, parentAlpha);
}

// The video is advanced before the base draw, and the appearance dirty flag is raised every frame
// while a video is attached, playing or not.
void CVelmoraLayer::Draw(const CMatrix2D& parent, float parentAlpha) {
    if (m_video) {
        m_video->Advance();
        AddDirtyFlags(kDirtyAppearance);
    }
    CLayerSet::Draw(parent, parentAlpha);
}

void CVelmoraLayer::DrawEditPage(const CMatrix2D& m, float alpha) {
    if (m_video) {
        m_video->Advance();
        AddDirtyFlags(kDirtyAppearance);
    }
    CLayerSet::DrawEditPage(m, alpha);
}

// Unlike Update, any attached video counts here, playing or not.
void CVelmoraLayer::UpdateEditPage(const CMatrix2D& m, float alpha) {
    if (m_video)
        NoteSceneChange();
    CLayerSet::UpdateEditPage(m, alpha);
}

// Any attached video makes the node report changed children for both pages, whatever the base
// reports.
bool CVelmoraLayer::HasChangedChildren(bool editPage) const {
    return m_video != nullptr || CLayerSet::HasChangedChildren(editPage);
}

// Only a container passes the setting on; other kinds take it themselves. Shown-page children are
// set first, then edit-page children only when the edit page has its own map, skipping a name that
// maps to the same child on the shown page so that no child is set twice.
void CVelmoraLayer::SetEventEnabled(int kind, bool value) {
    if (GetKind() != kKindContainer) {
        CLayerSet::SetEventEnabled(kind, value);
        return;
    }
    for (const auto& [name, child] : GetShownChildren())
        child->SetEventEnabled(kind, value);
    if (&GetEditChildren() != &GetShownChildren())
        for (const auto& [name, child] : GetEditChildren())
            if (GetShownChildren().find(name) == GetShownChildren().end() ||
                GetShownChildren().find(name)->second != child)
                child->SetEventEnabled(kind, value);
}

// In single-page mode, while no edit page exists, the object comes from PeekEditObject instead of
// the base lookup.
std::shared_ptr<IDisplayObject> CVelmoraLayer::GetEditObject() {
    if (m_singlePage && !HasEditPage())
        return PeekEditObject();
    return CLayerSet::GetEditObject();
}

// Keys join the prefix and dotted names: with a child "bg" holding "sky", an empty path and prefix
// give "bg" and "bg.sky". An unknown path adds nothing, and keys already in out are overwritten.
// Edit-page children are walked; only CVelmoraLayer children are descended into, other kinds are
// listed without their own children.
void CVelmoraLayer::CollectLayers(const std::string& path, CCollectedLayers& out, const std::string& prefix) const {
    const CLayerSet* node = this;
    // Keeps the found child alive while node points at it.
    std::shared_ptr<CLayerSet> found;
    if (!path.empty()) {
        found = GetChild(path);
        if (!found)
            return;
        node = found.get();
    }
    for (const auto& [name, child] : node->GetEditChildren()) {
        const std::string full = prefix + name;
        out[full] = child;
        if (auto velmora = std::dynamic_pointer_cast<CVelmoraLayer>(child))
            velmora->CollectLayers("", out, full + ".");
    }
}

namespace {
// Every value but "0" turns a switch on, so "1" and "yes" both mean on.
bool Switch(const std::string& value) {
    return value != "0";
}

// True on failure, which is anything but exactly four comma-separated values; an item that is not
// a number reads as 0, so "a,b,c,d" gives a rectangle of four zeros.
bool ParseClip(const std::string& text, TRect<float>& outClip) {
    std::vector<float> values;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        values.push_back(float(std::atof(item.c_str())));
    if (values.size() != 4)
        return true;
    outClip = TRect<float>(values[0], values[1], values[2], values[3]);
    return false;
}
} // namespace

// Only keys present in parameters touch the target, which is the object GetEditObject picks, so
// the single-page rule applies here too. Number text that atof cannot read becomes 0.
void CVelmoraLayer::ApplyProperties(const CLayerParameters& parameters) {
    const std::shared_ptr<IDisplayObject> target = GetEditObject();
    auto number = [&](const char* key, auto&& apply) {
        const auto found = parameters.find(key);
        if (found != parameters.end())
            apply(found->second);
    };
    number("left", [&](const std::string& v) { target->SetLeft(float(std::atof(v.c_str()))); });
    number("top", [&](const std::string& v) { target->SetTop(float(std::atof(v.c_str()))); });
    // Alpha is given on a 0 to 255 scale: 255 gives 1.0, 128 about 0.502.
    number("alpha", [&](const std::string& v) { target->SetAlpha(float(std::atof(v.c_str()) / 255.0)); });
    number("anchorx", [&](const std::string& v) { target->SetAnchorX(float(std::atof(v.c_str()))); });
    number("anchory", [&](const std::string& v) { target->SetAnchorY(float(std::atof(v.c_str()))); });
    number("rotate", [&](const std::string& v) { target->SetRotate(float(std::atof(v.c_str()))); });
    // Scales are percentages, here and for yscale: 150 gives 1.5.
    number("xscale", [&](const std::string& v) { target->SetXScale(float(std::atof(v.c_str()) / 100.0)); });
    number("yscale", [&](const std::string& v) { target->SetYScale(float(std::atof(v.c_str()) / 100.0)); });
    number("reversex", [&](const std::string& v) { target->SetReverseX(Switch(v)); });
    number("reversey", [&](const std::string& v) { target->SetReverseY(Switch(v)); });
    // A malformed clip leaves the current clip as it is.
    number("clip", [&](const std::string& v) {
        TRect<float> clip;
        if (!ParseClip(v, clip))
            target->SetClip(clip);
    });
    // An unknown mode name leaves the current mode as it is.
    number("layermode", [&](const std::string& v) {
        static const std::map<std::string, int> kModes = {
            {"normal", kModeNormal}, {"add", kModeAdd}, {"multiply", kModeMultiply}, {"screen", kModeScreen}};
        const auto mode = kModes.find(v);
        if (mode != kModes.end())
            target->SetLayerMode(mode->second);
    });
    number("negative", [&](const std::string& v) { target->SetNegative(Switch(v)); });
    number("grayscale", [&](const std::string& v) { target->SetGrayscale(Switch(v)); });
    // The colour is read as hex, with or without a 0x prefix: "ff8000" gives 0xFF8000.
    number("colormultiply",
           [&](const std::string& v) { target->SetColorMultiply(int(std::strtoul(v.c_str(), nullptr, 16))); });
    number("visible", [&](const std::string& v) { target->SetVisible(Switch(v)); });
}

// The ids are moved out and the set cleared before any host call, so calls back into this node
// cannot change the set being walked; clear() is needed because a moved-from set is valid but
// unspecified. Ids no longer running are dropped without a call.
void CVelmoraLayer::StopTweens() {
    const std::set<int> ids = std::move(m_tweens);
    m_tweens.clear();
    if (m_host)
        for (int id : ids)
            if (m_host->IsTweenRunning(id))
                m_host->StopTween(id);
}

// Finishing runs end handlers, which may attach new tweens to this node: they go into the emptied
// m_tweens and stay attached, untouched by this loop.
void CVelmoraLayer::FinishTweens() {
    const std::set<int> ids = std::move(m_tweens);
    m_tweens.clear();
    if (m_host)
        for (int id : ids)
            if (m_host->IsTweenRunning(id))
                m_host->FinishTween(id);
}

// Containers pass the call to every CVelmoraLayer child on their edit page; only image nodes act
// themselves, and other kinds ignore it.
void CVelmoraLayer::SuspendDrag(bool suspend) {
    if (GetKind() == kKindContainer) {
        for (const auto& [name, child] : GetEditChildren())
            if (auto velmora = std::dynamic_pointer_cast<CVelmoraLayer>(child))
                velmora->SuspendDrag(suspend);
        return;
    }
    if (GetKind() != kKindImage)
        return;
    // Suspending marks only pages that were draggable, and resuming re-enables only marked pages,
    // so a page that was never draggable stays that way; a second suspend keeps the mark because
    // the page is no longer draggable.
    for (int page = 0; page < 2; ++page) {
        const std::shared_ptr<ILayer> layer = PageLayer(page);
        if (!layer)
            continue;
        if (suspend && layer->GetDraggable()) {
            layer->SetDraggable(false);
            m_dragSuspended[page] = 1;
        } else if (!suspend && m_dragSuspended[page]) {
            layer->SetDraggable(true);
            m_dragSuspended[page] = 0;
        }
    }
}

namespace {
// Keys of the saved form; keep them stable, saves outlive versions.
enum ESavedKey : std::int32_t {
    // Each key is its position counting from 1; new keys go after the last one, since inserting
    // one shifts every later value.
    kSavedLeft = 1,
    kSavedTop,
    kSavedAlpha,
    kSavedAnchorX,
    kSavedAnchorY,
    kSavedXScale,
    kSavedYScale,
    kSavedRotate,
    kSavedReverseX,
    kSavedReverseY,
    kSavedClipLeft,
    kSavedClipTop,
    kSavedClipWidth,
    kSavedClipHeight,
    kSavedLayerMode,
    kSavedNegative,
    kSavedGrayscale,
    kSavedColorMultiply,
    kSavedVisible,
    kSavedNodeAlpha,
    kSavedKind,
    kSavedChildren,
};
} // namespace

// Properties are read through this node's getters and written under their keys; the children
// follow as one field holding a count and then a name and nested object for each.
void CVelmoraLayer::Serialize(CSerializer& s) const {
    s.Put(kSavedLeft, GetLeft());
    s.Put(kSavedTop, GetTop());
    s.Put(kSavedAlpha, GetAlpha());
    s.Put(kSavedAnchorX, GetAnchorX());
    s.Put(kSavedAnchorY, GetAnchorY());
    s.Put(kSavedXScale, GetXScale());
    s.Put(kSavedYScale, GetYScale());
    s.Put(kSavedRotate, GetRotate());
    s.Put(kSavedReverseX, GetReverseX());
    s.Put(kSavedReverseY, GetReverseY());
    const TRect<float> clip = GetClip();
    s.Put(kSavedClipLeft, clip.GetLeft());
    s.Put(kSavedClipTop, clip.GetTop());
    s.Put(kSavedClipWidth, clip.GetWidth());
    s.Put(kSavedClipHeight, clip.GetHeight());
    s.Put(kSavedLayerMode, std::int32_t(GetLayerMode()));
    s.Put(kSavedNegative, GetNegative());
    s.Put(kSavedGrayscale, GetGrayscale());
    s.Put(kSavedColorMultiply, std::int32_t(GetColorMultiply()));
    s.Put(kSavedVisible, GetVisible());
    s.Put(kSavedNodeAlpha, m_nodeAlpha);
    s.Put(kSavedKind, std::int32_t(GetKind()));
    // Only CVelmoraLayer children are saved, gathered first so that the count written matches the
    // records that follow.
    std::vector<std::pair<std::string, std::shared_ptr<CVelmoraLayer>>> children;
    for (const auto& [name, child] : GetShownChildren())
        if (auto velmora = std::dynamic_pointer_cast<CVelmoraLayer>(child))
            children.emplace_back(name, velmora);
    s.BeginField(kSavedChildren);
    s.Write(std::int32_t(children.size()));
    for (const auto& [name, child] : children) {
        s.Write(name);
        s.WriteObject(*child);
    }
}

// A property's setter is called only when the saved value differs from the current one, so
// unchanged properties never pass through their setters.
void CVelmoraLayer::Deserialize(CSerializer& s) {
    auto restore = [&](std::int32_t key, auto current, auto apply) {
        auto value = current;
        s.Get(key, value);
        if (value != current)
            apply(value);
    };
    restore(kSavedLeft, GetLeft(), [&](float v) { SetLeft(v); });
    restore(kSavedTop, GetTop(), [&](float v) { SetTop(v); });
    restore(kSavedAlpha, GetAlpha(), [&](float v) { SetAlpha(v); });
    restore(kSavedAnchorX, GetAnchorX(), [&](float v) { SetAnchorX(v); });
    restore(kSavedAnchorY, GetAnchorY(), [&](float v) { SetAnchorY(v); });
    restore(kSavedXScale, GetXScale(), [&](float v) { SetXScale(v); });
    restore(kSavedYScale, GetYScale(), [&](float v) { SetYScale(v); });
    restore(kSavedRotate, GetRotate(), [&](float v) { SetRotate(v); });
    restore(kSavedReverseX, GetReverseX(), [&](std::uint8_t v) { SetReverseX(v != 0); });
    restore(kSavedReverseY, GetReverseY(), [&](std::uint8_t v) { SetReverseY(v != 0); });
    // The four clip parts are read separately, each starting from the current clip, and applied as
    // one rectangle only when it differs.
    const TRect<float> clip = GetClip();
    float clipLeft = clip.GetLeft(), clipTop = clip.GetTop(), clipWidth = clip.GetWidth(),
          clipHeight = clip.GetHeight();
    s.Get(kSavedClipLeft, clipLeft);
    s.Get(kSavedClipTop, clipTop);
    s.Get(kSavedClipWidth, clipWidth);
    s.Get(kSavedClipHeight, clipHeight);
    // An unset clip (all six zero) must stay unset rather than become a rectangle with right = -1.
    const TRect<float> restored = clipLeft == 0 && clipTop == 0 && clipWidth == 0 && clipHeight == 0
                                      ? TRect<float>()
                                      : TRect<float>(clipLeft, clipTop, clipWidth, clipHeight);
    if (!(restored == clip))
        SetClip(restored);
    restore(kSavedLayerMode, std::int32_t(GetLayerMode()), [&](std::int32_t v) { SetLayerMode(v); });
    restore(kSavedNegative, GetNegative(), [&](std::uint8_t v) { SetNegative(v != 0); });
    restore(kSavedGrayscale, GetGrayscale(), [&](std::uint8_t v) { SetGrayscale(v != 0); });
    restore(kSavedColorMultiply, std::int32_t(GetColorMultiply()), [&](std::int32_t v) { SetColorMultiply(v); });
    restore(kSavedVisible, GetVisible(), [&](std::uint8_t v) { SetVisible(v != 0); });
    s.Get(kSavedNodeAlpha, m_nodeAlpha);
    // SeekField and ReadCount report failure as true; without a readable children field the
    // properties read so far stand.
    if (s.SeekField(kSavedChildren))
        return;
    std::size_t count = 0;
    if (serial::ReadCount(s, 4, count))
        return;
    // A failed name read ends the loop, leaving the remaining children as they were.
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        if (s.Read(name))
            return;
        // Children are matched by name against the tree as it is now; a child that is not a
        // CVelmoraLayer is also read into the scratch node.
        auto child = std::dynamic_pointer_cast<CVelmoraLayer>(GetChild(name));
        // A child the rebuilt tree does not have is read into a scratch node so that the stream stays in step.
        CVelmoraLayer scratch(nullptr, nullptr);
        s.ReadObject(child ? static_cast<ISerializable&>(*child) : scratch);
    }
}

} // namespace velmora
