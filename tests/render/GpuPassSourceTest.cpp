// The GPU renderer's pass numbering and generated shader text, and its recognition of software rasterisers; none
// of this needs OpenGL (the passes are compiled by the renderer's own test under a display).
#include "render/ImageDraw.h"
#include "render/gl/GpuRenderer.h"
#include "render/gl/PassSource.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velmora {
namespace {

// The cases give index = block × 24 + mask × 8 + effect flags, with multiply in the lowest bit.
// The blocks run Plain, Screen, Multiply, Over, BackAdd, BackScreen, BackMultiply, so 167 is the
// last variant of the back-multiply block. Unknown blends and mask 3 give −1.
TEST(GpuPassSource, PassIndexIsBasePlusMaskNegativeGrayAndMultiply) {
    struct CCase {
        TPassVariant variant;
        int index;
    };
    const CCase cases[] = {
        {{kPassBlendPlain, 0, false, false, false}, 0},
        {{kPassBlendPlain, 0, false, false, true}, 1},
        {{kPassBlendPlain, 1, false, false, false}, 8},
        {{kPassBlendPlain, 2, true, true, true}, 23},
        {{kPassBlendScreen, 0, false, false, false}, 24},
        {{kPassBlendMultiply, 0, false, false, false}, 48},
        {{kPassBlendOver, 0, false, false, false}, 72},
        {{kPassBlendBackAdd, 0, false, false, false}, 96},
        {{kPassBlendBackScreen, 0, false, false, false}, 120},
        {{kPassBlendBackMultiply, 2, true, true, true}, 167},
        {{1, 0, false, false, false}, -1}, // there is no blend 1
        {{8, 0, false, false, false}, -1},
        {{kPassBlendPlain, 3, false, false, false}, -1},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(PassIndex(c.variant), c.index) << c.variant.blend << "/" << c.variant.mask;
}

TEST(GpuPassSource, TheTargetKindAndLayerModeChooseTheBlend) {
    struct CCase {
        int mode;
        bool opaqueTarget;
        int blend;
    };
    // Onto an opaque target, normal, add and colour-key all use the plain blend, while multiply
    // and screen get their own. Onto a target with alpha, normal and colour-key use Over, and the
    // other three use the back variants.
    const CCase cases[] = {
        {kModeNormal, true, kPassBlendPlain},           {kModeAdd, true, kPassBlendPlain},
        {kModeColorKey, true, kPassBlendPlain},         {kModeMultiply, true, kPassBlendMultiply},
        {kModeScreen, true, kPassBlendScreen},          {kModeNormal, false, kPassBlendOver},
        {kModeColorKey, false, kPassBlendOver},         {kModeAdd, false, kPassBlendBackAdd},
        {kModeMultiply, false, kPassBlendBackMultiply}, {kModeScreen, false, kPassBlendBackScreen},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(PassBlend(c.mode, c.opaqueTarget), c.blend) << c.mode << (c.opaqueTarget ? " opaque" : " alpha");
    // Screen mode into a layer set's surface and into the transition surface.
    EXPECT_EQ(PassIndex({PassBlend(kModeScreen, false), 0, false, false, false}), 120);
    EXPECT_EQ(PassIndex({PassBlend(kModeScreen, true), 0, false, false, false}), 24);
}

TEST(GpuPassSource, EveryIndexNamesOneVariantAndBack) {
    std::set<int> seen;
    for (int index = 0; index < kPassCount; ++index) {
        const TPassVariant variant = PassVariant(index);
        // Going from an index to its variant and back must return the same index for every index
        // below kPassCount.
        EXPECT_EQ(PassIndex(variant), index);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), std::size_t(kPassCount));
}

TEST(GpuPassSource, ShaderTextFollowsTheVariantNumbers) {
    // false selects the desktop version line that every generated shader must start with.
    const std::string version = ShaderVersionLine(false);
    for (int index = 0; index < kPassCount; ++index) {
        const TPassVariant v = PassVariant(index);
        const std::string text = PixelShaderSource(version, v);
        // rfind at position 0 tests whether the text begins with the line.
        EXPECT_EQ(text.rfind("#version 330 core\n", 0), 0u);
        // Every pass blends by itself against the back copy; only those onto targets with alpha divide.
        EXPECT_NE(text.find("texelFetch(textureBack"), std::string::npos) << index;
        // The divide texture is read only by passes onto targets with alpha, as decided by
        // OntoAlphaTarget.
        EXPECT_EQ(text.find("texelFetch(textureDivide") != std::string::npos, OntoAlphaTarget(v.blend)) << index;
        EXPECT_EQ(text.find("Over(d, s)") != std::string::npos, v.blend == kPassBlendOver) << index;
        EXPECT_EQ(text.find("MaskAt(x, y)") != std::string::npos, v.mask != 0) << index;
        EXPECT_EQ(text.find("texelFetch(textureRule") != std::string::npos, v.mask == 2) << index;
        EXPECT_EQ(text.find("1.0 - Quotient(byte)") != std::string::npos, v.negative) << index;
        // This constant appears only in grayscale passes and marks their code.
        EXPECT_EQ(text.find("0.298912") != std::string::npos, v.grayscale) << index;
        EXPECT_EQ(text.find("* colorMultiply") != std::string::npos, v.multiply) << index;
        // The Effects call is emitted when at least one of the three colour effects is on.
        EXPECT_EQ(text.find("Effects(s.rgb)") != std::string::npos, v.negative || v.grayscale || v.multiply) << index;
    }
    // The copy is sampled (with its mask), then its colours changed, then blended.
    const std::string all = PixelShaderSource(version, {kPassBlendOver, 1, true, true, true});
    const std::size_t mask = all.find("MaskAt(x, y) + 1"), sample = all.find("ivec4 s = CopyPixel(at)"),
                      effects = all.find("s.rgb = Effects(s.rgb)"), blend = all.find("Blend(Bytes(texelFetch");
    // find returns npos, the largest size_t, when text is missing. So these comparisons pass only
    // if the mask, sample and effects text are all present in order, and the check below covers
    // the blend.
    EXPECT_LT(mask, sample);
    EXPECT_LT(sample, effects);
    EXPECT_LT(effects, blend);
    EXPECT_NE(blend, std::string::npos);
}

TEST(GpuPassSource, EmbeddedShadersDeclareTheirPrecision) {
    const std::string version = ShaderVersionLine(true);
    // true selects the embedded version line, which begins with "#version 300 es" and declares
    // high float precision; the vertex and present shaders must start with it too.
    EXPECT_EQ(version.rfind("#version 300 es\nprecision highp float;", 0), 0u);
    EXPECT_EQ(VertexShaderSource(version).rfind(version, 0), 0u);
    EXPECT_EQ(PresentShaderSource(version).rfind(version, 0), 0u);
}

TEST(GpuPassSource, SoftwareRasterisersAreRecognisedByName) {
    struct CCase {
        const char* name;
        bool software;
    };
    // The software names are recognised, while hardware names do not count even when they mention
    // LLVM, and an empty name is not recognised either.
    const CCase cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(IsSoftwareRasteriser(c.name), c.software) << c.name;
}

} // namespace
} // namespace velmora
