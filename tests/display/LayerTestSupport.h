// Helpers for layer tests: a controllable mouse and surfaces with chosen pixels.
#pragma once

#include <memory>

#include "display/ImageLayer.h"
#include "display/LayerInput.h"
#include "display/VelmoraLayer.h"
#include "render/Surface.h"

namespace velmora::test {

// Answers only for kKeyLeftButton; every other key reads as not held, pressed or clicked. The
// mouse starts at (-100, -100), off the screen, so no layer is under it until a test moves it.
struct CFakeInput : ILayerInput {
    TPoint<float> mouse{-100, -100};
    bool held = false, pressed = false, clicked = false;
    TPoint<float> GetMousePoint() const override { return mouse; }
    bool IsHeld(int key) const override { return key == kKeyLeftButton && held; }
    bool IsPressed(int key) const override { return key == kKeyLeftButton && pressed; }
    bool IsClicked(int key) const override { return key == kKeyLeftButton && clicked; }
};

// Installs a fake mouse for the test's lifetime.
struct CInstalledInput {
    // Shared, so the layer input set below and this holder own the same fake.
    std::shared_ptr<CFakeInput> input = std::make_shared<CFakeInput>();
    CInstalledInput() { SetLayerInput(input); }
    // Clears the installed input, so code after the test does not reach a fake whose holder is
    // gone.
    ~CInstalledInput() { SetLayerInput(nullptr); }
    CFakeInput* operator->() { return input.get(); }
};

// Create returns true on failure; the caller then gets null rather than a surface that was never
// created.
inline std::shared_ptr<CSurface> MakeSurface(int width, int height, int format, std::uint32_t fill) {
    auto surface = std::make_shared<CSurface>();
    if (surface->Create(width, height, format, false))
        return nullptr;
    surface->Fill(fill);
    return surface;
}

// The surface always has kFormatAlpha, whatever the fill.
inline std::shared_ptr<CImageLayer> MakeImageLayer(int width, int height, std::uint32_t fill = 0xFFFFFFFF) {
    auto layer = std::make_shared<CImageLayer>();
    layer->SetSurface(MakeSurface(width, height, kFormatAlpha, fill));
    return layer;
}

// The second constructor argument is the layer host (see the tween test); passing null gives a
// node without one.
inline std::shared_ptr<CVelmoraLayer> MakeImageNode(int width, int height, std::uint32_t fill = 0xFFFFFFFF) {
    return std::make_shared<CVelmoraLayer>(nullptr, nullptr, MakeImageLayer(width, height, fill));
}

// With no image layer given, the node is a container (kKindContainer).
inline std::shared_ptr<CVelmoraLayer> MakeContainer() {
    return std::make_shared<CVelmoraLayer>(nullptr, nullptr);
}

} // namespace velmora::test
