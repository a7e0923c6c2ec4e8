// The engine's layer-tree node.
#include "display/VelmoraLayer.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace velmora {

CVelmoraLayer::CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, ILayerHost* host)
    : CLayerSet(std::move(renderer)), m_host(host)
{
}

CVelmoraLayer::CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, ILayerHost* host,
                             std::shared_ptr<IDisplayObject> object)
    : CLayerSet(std::move(renderer), std::move(object)), m_host(host)
{
}

std::shared_ptr<CLayerSet> CVelmoraLayer::MakeContainer() const
{
    return std::make_shared<CVelmoraLayer>(GetRenderer(), m_host);
}

std::shared_ptr<CLayerSet> CVelmoraLayer::MakeCopy() const
{
    std::shared_ptr<CVelmoraLayer> copy =
        GetKind() == kKindContainer
            ? std::make_shared<CVelmoraLayer>(GetRenderer(), m_host)
            : std::make_shared<CVelmoraLayer>(GetRenderer(), m_host, PeekShown()->Clone(true));
    copy->m_nodeAlpha = m_nodeAlpha;
    copy->m_singlePage = m_singlePage;
    return copy;
}

void CVelmoraLayer::DrawEditPage(const CMatrix2D& m, float alpha)
{
    if (m_video) {
        m_video->Advance();
        AddDirtyFlags(kDirtyAppearance);
    }
    CLayerSet::DrawEditPage(m, alpha);
}

bool CVelmoraLayer::HasChangedChildren(bool editPage) const
{
    return m_video != nullptr || CLayerSet::HasChangedChildren(editPage);
}

void CVelmoraLayer::SetEventEnabled(int kind, bool value)
{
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

std::shared_ptr<IDisplayObject> CVelmoraLayer::GetEditObject()
{
    if (m_singlePage && !HasEditPage())
        return PeekEditObject();
    return CLayerSet::GetEditObject();
}

void CVelmoraLayer::CollectLayers(const std::string& path, CCollectedLayers& out, const std::string& prefix) const
{
    const CLayerSet* node = this;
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
bool Switch(const std::string& value) { return value != "0"; }

bool ParseClip(const std::string& text, TRect<float>& outClip)
{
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

void CVelmoraLayer::ApplyProperties(const CLayerParameters& parameters)
{
    const std::shared_ptr<IDisplayObject> target = GetEditObject();
    auto number = [&](const char* key, auto&& apply) {
        const auto found = parameters.find(key);
        if (found != parameters.end())
            apply(found->second);
    };
    number("left", [&](const std::string& v) { target->SetLeft(float(std::atof(v.c_str()))); });
    number("top", [&](const std::string& v) { target->SetTop(float(std::atof(v.c_str()))); });
    number("alpha", [&](const std::string& v) { target->SetAlpha(float(std::atof(v.c_str()) / 255.0)); });
    number("anchorx", [&](const std::string& v) { target->SetAnchorX(float(std::atof(v.c_str()))); });
    number("anchory", [&](const std::string& v) { target->SetAnchorY(float(std::atof(v.c_str()))); });
    number("rotate", [&](const std::string& v) { target->SetRotate(float(std::atof(v.c_str()))); });
    number("xscale", [&](const std::string& v) { target->SetXScale(float(std::atof(v.c_str()) / 100.0)); });
    number("yscale", [&](const std::string& v) { target->SetYScale(float(std::atof(v.c_str()) / 100.0)); });
    number("reversex", [&](const std::string& v) { target->SetReverseX(Switch(v)); });
    number("reversey", [&](const std::string& v) { target->SetReverseY(Switch(v)); });
    number("clip", [&](const std::string& v) {
        TRect<float> clip;
        if (!ParseClip(v, clip))
            target->SetClip(clip);
    });
    number("layermode", [&](const std::string& v) {
        static const std::map<std::string, int> kModes = {
            {"normal", kModeNormal}, {"add", kModeAdd}, {"multiply", kModeMultiply}, {"screen", kModeScreen}};
        const auto mode = kModes.find(v);
        if (mode != kModes.end())
            target->SetLayerMode(mode->second);
    });
    number("negative", [&](const std::string& v) { target->SetNegative(Switch(v)); });
    number("grayscale", [&](const std::string& v) { target->SetGrayscale(Switch(v)); });
    number("colormultiply",
           [&](const std::string& v) { target->SetColorMultiply(int(std::strtoul(v.c_str(), nullptr, 16))); });
    number("visible", [&](const std::string& v) { target->SetVisible(Switch(v)); });
}

void CVelmoraLayer::StopTweens()
{
    const std::set<int> ids = std::move(m_tweens);
    m_tweens.clear();
    if (m_host)
        for (int id : ids)
            if (m_host->IsTweenRunning(id))
                m_host->StopTween(id);
}

void CVelmoraLayer::FinishTweens()
{
    const std::set<int> ids = std::move(m_tweens);
    m_tweens.clear();
    if (m_host)
        for (int id : ids)
            if (m_host->IsTweenRunning(id))
                m_host->FinishTween(id);
}

void CVelmoraLayer::SuspendDrag(bool suspend)
{
    if (GetKind() == kKindContainer) {
        for (const auto& [name, child] : GetEditChildren())
            if (auto velmora = std::dynamic_pointer_cast<CVelmoraLayer>(child))
                velmora->SuspendDrag(suspend);
        return;
    }
    if (GetKind() != kKindImage)
        return;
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

} // namespace velmora
