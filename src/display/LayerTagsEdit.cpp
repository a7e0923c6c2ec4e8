// lyedit (pixel operations on a private copy of a layer's image) and lysave (a layer's image as a PNG file).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "display/AnimationLayer.h"
#include "display/LayerTags.h"
#include "display/LayerTagsMessages.h"
#include "display/VelmoraLayer.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/TextConvert.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "render/ImageLoaders.h"
#include "render/Png.h"
#include "render/Stage.h"
#include "render/SurfaceManager.h"
#include "render/software/BlendLoops.h"
#include "script/TagParams.h"
#include "script/Velmora.h"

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

// Runs op(B, G, R, A bytes) on every pixel of a 4-byte surface.
template <typename TOp> void ForEachPixel(ISurface& surface, TOp&& op) {
    if (surface.GetBytesPerPixel() != 4)
        return;
    surface.Lock();
    for (int y = 0; y < surface.GetHeight(); ++y) {
        std::uint8_t* p = surface.GetLine(y);
        if (!p)
            continue;
        for (int x = 0; x < surface.GetWidth(); ++x, p += 4)
            op(p);
    }
    surface.Unlock();
}

// The products are single precision, as the images were tuned with.
std::uint8_t GrayOf(const std::uint8_t* p) {
    const float g = 0.586611f * static_cast<float>(p[1]) + 0.298912f * static_cast<float>(p[2]) +
                    0.114478f * static_cast<float>(p[0]);
    return static_cast<std::uint8_t>(std::min(255.0f, g));
}

void Sepia(std::uint8_t* p) {
    const float y = 0.298912f * static_cast<float>(p[2]) + 0.586611f * static_cast<float>(p[1]) +
                    0.114478f * static_cast<float>(p[0]);
    p[2] = static_cast<std::uint8_t>(static_cast<int>(y * 240.0f) >> 8);
    p[1] = static_cast<std::uint8_t>(static_cast<int>(y * 200.0f) >> 8);
    p[0] = static_cast<std::uint8_t>(static_cast<int>(y * 145.0f) >> 8);
}

// Draws source onto target with its top-left corner at (left, top), clipped to the target.
void BlendOnto(ISurface& target, ISurface& source, int left, int top) {
    BlendRowFunction blend = SelectBlendLoop(target.GetFormat(), 0, source.GetFormat() == kFormatAlpha, 255);
    if (!blend || source.GetBytesPerPixel() != 4)
        return;
    const int x0 = std::max(0, left);
    const int x1 =
        static_cast<int>(std::min<long long>(target.GetWidth(), static_cast<long long>(left) + source.GetWidth()));
    const int y0 = std::max(0, top);
    const int y1 =
        static_cast<int>(std::min<long long>(target.GetHeight(), static_cast<long long>(top) + source.GetHeight()));
    if (x0 >= x1 || y0 >= y1)
        return;
    source.Lock();
    target.Lock();
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* to = target.GetLine(y);
        const std::uint8_t* from = source.GetLine(y - top);
        if (to && from)
            blend(to + x0 * 4, from + (x0 - left) * 4, x1 - x0, 255, 0);
    }
    target.Unlock();
    source.Unlock();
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

    const std::string& mode = ParamText(block, "mode");
    std::shared_ptr<ISurface> overlay;
    if (mode == "blend") {
        CSurfaceManager& surfaces = m_stage.GetSurfaces();
        overlay = surfaces.Load(ParamText(block, "file"));
        if (!overlay)
            return kFileNotFound;
        surfaces.Release(overlay); // this tag holds the image only while it runs
        if (!HasPixels(*overlay))
            return kEconomized;
    }
    const std::uint32_t color = ParseColor(ParamText(block, "color"));
    const std::uint8_t c[4] = {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                               static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 24)};
    auto edit = [&](ISurface& surface) {
        if (mode == "negative") {
            ForEachPixel(surface, [](std::uint8_t* p) {
                for (int i = 0; i < 3; ++i)
                    p[i] = static_cast<std::uint8_t>(255 - p[i]);
            });
        } else if (mode == "gray") {
            ForEachPixel(surface, [](std::uint8_t* p) { p[0] = p[1] = p[2] = GrayOf(p); });
        } else if (mode == "sepia") {
            ForEachPixel(surface, Sepia);
        } else if (mode == "add") {
            ForEachPixel(surface, [&](std::uint8_t* p) {
                for (int i = 0; i < 4; ++i)
                    p[i] = static_cast<std::uint8_t>(std::min(255, p[i] + c[i]));
            });
        } else if (mode == "multiply") {
            ForEachPixel(surface, [&](std::uint8_t* p) {
                for (int i = 0; i < 3; ++i)
                    p[i] = static_cast<std::uint8_t>((p[i] * c[i]) >> 8);
            });
        } else if (mode == "blend") {
            BlendOnto(surface, *overlay, ParamInt(block, "left"), ParamInt(block, "top"));
        }
    };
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

// lyedit id mode (negative|gray|sepia|add|multiply|blend) [color] [file left top]
void CLayerTags::Lyedit(const CScriptBlock& block, bool restoring) {
    const std::string& id = ParamText(block, "id");
    std::shared_ptr<CVelmoraLayer> node = FindNode(id);
    const char* message = node ? nullptr : kLayerNotFound;
    const std::string& mode = ParamText(block, "mode");
    static const char* const kModes[] = {"negative", "gray", "sepia", "add", "multiply", "blend"};
    const bool known = std::any_of(std::begin(kModes), std::end(kModes), [&](const char* m) { return mode == m; });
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
    std::replace(file.begin(), file.end(), '\\', '/');
    if (CImageLoaders::ExtensionOf(file).empty())
        file += ".png";
    // The file stays inside the save folder: no absolute paths, no way up.
    const std::filesystem::path relative(ToUtf8(file, GetProcessCharCode()));
    bool escapes = relative.is_absolute() || relative.filename().empty();
    for (const auto& part : relative)
        escapes = escapes || part == "..";
    std::vector<std::uint8_t> png;
    if (escapes || CPng::Save(*surface, png)) {
        Report(block, kFileNotFound);
        return;
    }
    std::string saveFolder = ".";
    try {
        const CDynamicVariables& settings = CDynamicVariables::Instance();
        if (settings.Has("SaveDataPath"))
            saveFolder = settings.GetString("SaveDataPath");
    } catch (const CTypeMismatch&) {
    }
    const std::filesystem::path folder(ToUtf8(saveFolder, GetProcessCharCode()));
    const std::filesystem::path path = folder / relative;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out)
        Report(block, kFileNotFound);
}

} // namespace velmora
