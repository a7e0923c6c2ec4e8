// lyedit (pixel operations on a private copy of a layer's image) and lysave (a layer's image as a PNG file).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "display/AnimationLayer.h"
#include "display/LayerTags.h"
#include "display/LayerTagsMessages.h"
#include "display/Stage.h"
#include "display/VelmoraLayer.h"
#include "file/SaveDataFile.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "render/ImageLoaders.h"
#include "render/PixelEdit.h"
#include "render/Png.h"
#include "render/SurfaceManager.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"

namespace velmora {

using namespace layermsg;

namespace {

// Whether the surface's pixels can be read and written in memory (an economized image's cannot).
bool HasPixels(ISurface& surface) {
    surface.Lock();
    const bool readable = surface.GetLine(0) != nullptr;
    surface.Unlock();
    return readable;
}

std::shared_ptr<ISurface> CopySurface(IGraphicsRenderer& renderer, ISurface& source) {
    std::shared_ptr<ISurface> copy = renderer.CreateSurface();
    if (!copy || copy->Create(source.GetWidth(), source.GetHeight(), source.GetFormat(), false))
        return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(source.GetWidth()) * source.GetBytesPerPixel();
    source.Lock();
    copy->Lock();
    for (int y = 0; y < source.GetHeight(); ++y) {
        const std::uint8_t* from = source.GetLine(y);
        std::uint8_t* to = copy->GetLine(y);
        if (from && to)
            std::memcpy(to, from, rowBytes);
    }
    copy->Unlock();
    source.Unlock();
    return copy;
}

// The colour of lyc and lyedit: 6 hex digits (with or without "0x") are opaque, anything else is 0xAARRGGBB.
std::uint32_t ParseColor(const std::string& text) {
    const std::size_t digits =
        text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? text.size() - 2 : text.size();
    std::uint32_t value = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    return digits == 6 ? value | 0xFF000000u : value;
}

} // namespace

const char* CLayerTags::EditAllPixels(CVelmoraLayer& node, const CScriptBlock& block) {
    // The images to edit, with the layer each is shown by.
    std::vector<std::shared_ptr<ILayer>> layers;
    if (auto animation = std::dynamic_pointer_cast<CAnimationLayer>(node.PeekEditObject())) {
        for (const auto& [time, frame] : animation->GetFrames()) {
            if (!frame)
                continue; // the end entry
            if (!frame->GetSurface())
                return kAnimationNoSurface;
            if (!HasPixels(*frame->GetSurface()))
                return kAnimationNoPixels;
            layers.push_back(frame);
        }
    } else {
        if (node.GetKind() != kKindImage || !node.GetSurface())
            return kNoSurface;
        if (!HasPixels(*node.GetSurface()))
            return kNoPixels;
    }

    TPixelEdit request;
    if (ParsePixelEditMode(ParamText(block, "mode"), request.mode))
        return nullptr; // other modes do nothing
    std::shared_ptr<ISurface> overlay;
    if (request.mode == EPixelEdit::kBlend) {
        CSurfaceManager& surfaces = m_stage.GetSurfaces();
        overlay = surfaces.Load(ParamText(block, "file"));
        if (!overlay)
            return kFileNotFound;
        surfaces.Release(overlay); // this tag holds the image only while it runs
        if (!HasPixels(*overlay))
            return kEconomized;
        request.overlay = overlay.get();
        request.left = ParamInt(block, "left");
        request.top = ParamInt(block, "top");
    }
    request.color = ParseColor(ParamText(block, "color"));
    auto edit = [&request](ISurface& surface) { EditPixels(surface, request); };
    // Each layer gets its own copy: the cached image stays as other layers show it.
    IGraphicsRenderer& renderer = *m_stage.GetRenderer();
    if (layers.empty()) {
        std::shared_ptr<ISurface> copy = CopySurface(renderer, *node.GetSurface());
        if (!copy)
            return kNoPixels;
        edit(*copy);
        node.SetSurface(copy);
        return nullptr;
    }
    for (const auto& frame : layers) {
        std::shared_ptr<ISurface> copy = CopySurface(renderer, *frame->GetSurface());
        if (!copy)
            return kAnimationNoPixels;
        edit(*copy);
        frame->SetSurface(copy);
    }
    node.AddDirtyFlags(kDirtyAppearance);
    return nullptr;
}

void CLayerTags::RegisterEditTags() {
    Bind("lyedit", {"id", "mode", "color", "file", "left", "top"}, &CLayerTags::Lyedit);
    Bind("lysave", {"id", "file"}, &CLayerTags::Lysave);
}

// lyedit id mode (negative|gray|sepia|add|multiply|blend) [color] [file left top]
void CLayerTags::Lyedit(const CScriptBlock& block, bool restoring) {
    const std::string& id = ParamText(block, "id");
    std::shared_ptr<CVelmoraLayer> node = FindNode(id);
    const char* message = node ? nullptr : kLayerNotFound;
    EPixelEdit mode;
    const bool known = !ParsePixelEditMode(ParamText(block, "mode"), mode);
    if (!message && known)
        message = EditAllPixels(*node, block);
    if (message)
        Report(block, message);
    // While fast-forwarding nothing is loaded, so the edit is logged for the real run even when it failed.
    if (!restoring && known && (!message || IsDebugSkipping()))
        m_log.Append(id, block);
}

// lysave id file: the image as a PNG below the save-data folder.
void CLayerTags::Lysave(const CScriptBlock& block, bool) {
    std::shared_ptr<CVelmoraLayer> node = FindNode(ParamText(block, "id"));
    if (!node) {
        Report(block, kLayerNotFound);
        return;
    }
    std::shared_ptr<ISurface> surface = node->GetSurface();
    if (!surface) {
        Report(block, kNoSurface);
        return;
    }
    std::string file = ParamText(block, "file");
    if (CImageLoaders::ExtensionOf(file).empty())
        file += ".png";
    std::vector<std::uint8_t> png;
    if (CPng::Save(*surface, png) || WriteSaveDataFile(file, png))
        Report(block, kFileNotFound);
}

} // namespace velmora
