// The GPU renderer's 168 drawing passes: each is named by five numbers (blend B, mask M, negative N, grayscale G,
// colour multiply X) and its GLSL is generated from them, for OpenGL 3.3 core or OpenGL ES 3.0 alike.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Blend B: onto an opaque target 0 normal, add or colour key (the layer mode decides), 2 screen, 3 multiply; onto a
// target with alpha 4 over (or colour key), 5 add, 6 screen, 7 multiply. Every pass reads a copy of the part of the
// target it draws over (the back copy) and computes the blend itself, with no fixed-function blending.
enum EPassBlend : int {
    kPassBlendPlain = 0,
    kPassBlendScreen = 2,
    kPassBlendMultiply = 3,
    kPassBlendOver = 4,
    kPassBlendBackAdd = 5,
    kPassBlendBackScreen = 6,
    kPassBlendBackMultiply = 7,
};

// Mask M: 0 none, 1 coverage mask, 2 rule mask at a step with a vague edge.
struct TPassVariant {
    int blend = kPassBlendPlain;
    int mask = 0;
    bool negative = false;
    bool grayscale = false;
    bool multiply = false;
    bool operator==(const TPassVariant&) const = default;
};

inline constexpr int kPassCount = 168;

// base(B) + 8·M + 4·N + 2·G + X, base 0 for B 0 and 24·(B − 1) for the others; -1 for numbers out of range.
int PassIndex(const TPassVariant& variant);
TPassVariant PassVariant(int index);
// The blend number for a layer mode drawn onto an opaque target (the frame, the transition surface) or onto one with
// alpha (the surface of a layer set).
int PassBlend(int layerMode, bool opaqueTarget);
// Whether the pass blends onto a target with alpha.
inline bool OntoAlphaTarget(int blend) {
    return blend >= kPassBlendOver;
}

// "#version 330 core" or "#version 300 es" with float precision: the rest of every shader is the same text.
std::string ShaderVersionLine(bool embedded);
// Maps target pixels (origin top left, y down) to clip space; passes the image coordinate on.
std::string VertexShaderSource(std::string_view versionLine);
std::string PixelShaderSource(std::string_view versionLine, const TPassVariant& variant);
// Shows the frame texture in the window: rows flipped (the window's origin is its bottom left) and the stored bytes
// B, G, R put back in their channels.
std::string PresentShaderSource(std::string_view versionLine);

} // namespace velmora
