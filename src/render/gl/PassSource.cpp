// GLSL of the drawing passes.
#include "render/gl/PassSource.h"

#include "render/ImageDraw.h"

namespace velmora {

namespace {

constexpr int kBlends[] = {kPassBlendPlain,   kPassBlendScreen,     kPassBlendMultiply,    kPassBlendOver,
                           kPassBlendBackAdd, kPassBlendBackScreen, kPassBlendBackMultiply};

int BlendBase(int blend) {
    return blend == kPassBlendPlain ? 0 : 24 * (blend - 1);
}

// Textures hold the surface bytes as they lie in memory (B, G, R, A in the channels r, g, b, a), so reading a
// texture back gives the engine's pixel layout with no conversion. Every pass computes what the software renderer
// computes, on whole bytes: each texel is turned back into its byte, the copy of the image is sampled along the same
// 16.16 walk with the same 8-bit bilinear weights, and the blend is the software loop's integer formula with its
// truncating shifts and divisions, against a copy of the target (the back copy). The few steps the software
// renderer takes in single precision are taken in single precision here too, one rounding per operation.
constexpr const char* kDeclarations = R"(
uniform highp sampler2D textureFore;
uniform highp sampler2D textureMask;
uniform highp sampler2D textureBack;
uniform highp sampler2D textureDivide;
uniform highp sampler2D textureQuotient;
uniform highp sampler2D textureRule;
uniform ivec2 copyOrigin;
uniform ivec2 walkStart;
uniform ivec4 walkStep;
uniform ivec4 sourceRect;
uniform int smoothSampling;
uniform int sourceOpaque;
uniform int opacity;
uniform int layerMode;
uniform int alphaSource;
uniform int copyOnly;
uniform int colorKey;
uniform vec3 colorMultiply;
uniform uint zeroBits;
out vec4 fragColor;

int Byte(float value) {
    return int(floor(value * 255.0 + 0.5));
}
ivec4 Bytes(vec4 value) {
    return ivec4(floor(value * 255.0 + 0.5));
}
ivec4 Fore(int x, int y) {
    return Bytes(texelFetch(textureFore, ivec2(x, y), 0));
}
// The value as it stands, opaque to the compiler (zeroBits is 0), so that a product is rounded before the sum it
// feeds instead of being fused with it.
float Exact(float value) {
    return uintBitsToFloat(floatBitsToUint(value) ^ zeroBits);
}
vec3 Exact(vec3 value) {
    return uintBitsToFloat(floatBitsToUint(value) ^ uvec3(zeroBits));
}
float Quotient(int byte) {
    return texelFetch(textureQuotient, ivec2(byte, 0), 0).r;
}
int Weigh(ivec4 bytes, ivec4 w) {
    return ((bytes.x * w.x) >> 8) + ((bytes.y * w.y) >> 8) + ((bytes.z * w.z) >> 8) + ((bytes.w * w.w) >> 8);
}
bool IsKey(ivec4 s) {
    return (s.x | (s.y << 8) | (s.z << 16)) == colorKey;
}
)";

constexpr const char* kCoverageMask = R"(
int MaskAt(int x, int y) {
    return Byte(texelFetch(textureMask, ivec2(x, y), 0).r);
}
)";

// The rule's coverage at the current step comes from a table of the 256 rule values.
constexpr const char* kRuleMask = R"(
int MaskAt(int x, int y) {
    return Byte(texelFetch(textureRule, ivec2(Byte(texelFetch(textureMask, ivec2(x, y), 0).r), 0), 0).r);
}
)";

// The copy's pixel `at` (relative to its first drawn pixel): outside the source rectangle all four bytes are 0; on
// the source's last row or column, or without smoothing, the nearest pixel; otherwise four neighbours weighed in
// 8-bit fixed point, each product shifted before the sum (colour sums saturate, the opaque alpha wraps to a byte).
std::string SampleSource(bool masked) {
    std::string text = R"(
ivec4 CopyPixel(ivec2 at) {
    int u = walkStart.x + walkStep.x * at.x + walkStep.z * at.y;
    int v = walkStart.y + walkStep.y * at.x + walkStep.w * at.y;
    int x = u >> 16, y = v >> 16;
    if (x < sourceRect.x || x > sourceRect.z || y < sourceRect.y || y > sourceRect.w)
        return ivec4(0);
    if (smoothSampling == 0 || x + 1 > sourceRect.z || y + 1 > sourceRect.w) {
        ivec4 p = Fore(x, y);
        if (sourceOpaque != 0)
            p.a = 255;
)";
    if (masked)
        text += "        p.a = (p.a * (MaskAt(x, y) + 1)) >> 8;\n";
    text += R"(        return p;
    }
    int fx = (u >> 8) & 255, fy = (v >> 8) & 255;
    ivec4 w = ivec4((((256 - fy) * (255 - fx)) >> 8) + 1, (((256 - fy) * fx) >> 8) + 1,
                    (((fy + 1) * (255 - fx)) >> 8) + 1, (((fy + 1) * fx) >> 8) + 1);
    ivec4 p = min(((Fore(x, y) * w.x) >> 8) + ((Fore(x + 1, y) * w.y) >> 8) + ((Fore(x, y + 1) * w.z) >> 8) +
                      ((Fore(x + 1, y + 1) * w.w) >> 8), ivec4(255));
    if (sourceOpaque != 0)
        p.a = Weigh(ivec4(255), w) & 255;
)";
    if (masked)
        text += "    p.a = ((p.a * (Weigh(ivec4(MaskAt(x, y), MaskAt(x + 1, y), MaskAt(x, y + 1), MaskAt(x + 1, y + "
                "1)), w) + 1)) >> 8) & 255;\n";
    text += "    return p;\n}\n";
    return text;
}

// Negative, grayscale and colour multiply on the copy's colour bytes, rounded to bytes in single precision.
std::string ColourEffects(const TPassVariant& variant) {
    std::string text = "\nfloat Channel(int byte) {\n";
    text += variant.negative ? "    return Exact(1.0 - Quotient(byte));\n" : "    return Quotient(byte);\n";
    text += R"(}
int ToByte(float value) {
    float scaled = Exact(value * 255.0) + 0.5;
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? 255 : int(scaled);
}
ivec3 Effects(ivec3 c) {
)";
    if (variant.grayscale)
        text += "    float gray = Exact(Exact(Exact(0.298912 * Channel(c.z)) + Exact(0.586611 * Channel(c.y))) +\n"
                "                       Exact(0.114478 * Channel(c.x)));\n"
                "    vec3 value = vec3(gray);\n";
    else
        text += "    vec3 value = vec3(Channel(c.x), Channel(c.y), Channel(c.z));\n";
    if (variant.multiply)
        text += "    value = Exact(value * colorMultiply);\n";
    text += "    return ivec3(ToByte(value.x), ToByte(value.y), ToByte(value.z));\n}\n";
    return text;
}

// Onto an opaque target (the frame, the transition surface): the destination alpha byte is kept except by the
// plain copy. Loops of an alpha source leave pixels with source alpha 0 alone.
constexpr const char* kOpaqueTargetCommon = R"(
ivec4 Blend(ivec4 d, ivec4 s) {
    int h = opacity;
    bool full = h >= 255;
    int sa = s.a;
)";

constexpr const char* kOpaqueTargetPlain = R"(    if (layerMode == 3) {
        if (IsKey(s))
            return d;
        return full ? ivec4(s.rgb, d.a) : ivec4(d.rgb + ((h * (s.rgb - d.rgb)) >> 8), d.a);
    }
    if (alphaSource != 0 && sa == 0)
        return d;
    if (layerMode == 1) {
        ivec3 sum;
        if (alphaSource == 0)
            sum = full ? d.rgb + s.rgb : d.rgb + ((h * s.rgb) >> 8);
        else
            sum = full ? d.rgb + ((s.rgb * sa) >> 8) : d.rgb + ((sa * ((h * s.rgb) >> 8)) >> 8);
        return ivec4(min(sum, 255), d.a);
    }
    if (alphaSource == 0) {
        if (full)
            return s;
        return ivec4(d.rgb + ((h * (s.rgb - d.rgb)) >> 8), d.a);
    }
    if (full)
        return ivec4(d.rgb + ((sa * (s.rgb - d.rgb)) >> 8), d.a);
    return ivec4(d.rgb + ((sa * ((h * (s.rgb - d.rgb)) >> 8)) >> 8), d.a);
}
)";

constexpr const char* kOpaqueTargetScreen = R"(    if (alphaSource != 0 && sa == 0)
        return d;
    ivec3 t;
    if (alphaSource == 0)
        t = full ? s.rgb : (h * s.rgb) >> 8;
    else
        t = full ? (s.rgb * sa) >> 8 : (sa * ((h * s.rgb) >> 8)) >> 8;
    return ivec4(min(t + d.rgb - ((d.rgb * t) >> 8), 255), d.a);
}
)";

constexpr const char* kOpaqueTargetMultiply = R"(    if (alphaSource != 0 && sa == 0)
        return d;
    ivec3 k = 255 - s.rgb;
    if (alphaSource == 0)
        k = full ? k : (h * k) >> 8;
    else
        k = full ? (k * sa) >> 8 : (sa * ((h * k) >> 8)) >> 8;
    return ivec4((d.rgb * (255 - k)) >> 8, d.a);
}
)";

// Onto a target with alpha (the surface of a layer set): the result alpha is computed, and the colour divided by it
// through a table of the software renderer's single-precision quotients.
std::string AlphaTargetBlend(int blend) {
    std::string text = R"(
int Divide(int x, int na) {
    return Byte(texelFetch(textureDivide, ivec2(min(x, 255), na), 0).r);
}
)";
    if (blend == kPassBlendOver)
        text += R"(
// The alpha source at full opacity: the "over" operator in single precision.
ivec4 Over(ivec4 d, ivec4 s) {
    float k = Quotient(255 - s.a);
    float na = Exact(float(d.a) * k) + float(s.a);
    if (!(na >= 0.5))
        return d;
    vec3 sum = Exact(Quotient(s.a) * vec3(s.rgb)) + Exact(Exact(Quotient(d.a) * k) * vec3(d.rgb));
    return ivec4(min(ivec3(sum / (na / 255.0)), ivec3(255)), int(na));
}
)";
    text += R"(
ivec4 Blend(ivec4 d, ivec4 s) {
    int h = opacity;
    bool full = h >= 255;
    int da = d.a;
    ivec3 sd = (d.rgb * da) >> 8;
)";
    if (blend == kPassBlendOver)
        text += R"(    if (layerMode == 3) {
        if (IsKey(s))
            return d;
        if (full)
            return ivec4(s.rgb, 255);
    } else if (alphaSource != 0 && full) {
        return Over(d, s);
    }
)";
    // The opaque source at full opacity makes the pixel opaque.
    text += "    if (alphaSource == 0 && full && layerMode != 3)\n        return ivec4(";
    switch (blend) {
    case kPassBlendBackAdd:
        text += "((da * min(s.rgb + d.rgb, 255)) >> 8) + ((s.rgb * (255 - da)) >> 8)";
        break;
    case kPassBlendBackMultiply:
        text += "((sd * s.rgb) >> 8) + ((s.rgb * (255 - da)) >> 8)";
        break;
    case kPassBlendBackScreen:
        text += "min(sd + ((s.rgb * (255 - sd)) >> 8), 255)";
        break;
    default:
        text += "s.rgb";
        break;
    }
    text += R"(, 255);
    int e = alphaSource == 0 || layerMode == 3 ? h : (full ? s.a : (h * s.a) >> 8);
    int na = ((da * (255 - e)) >> 8) + e;
    if (na == 0)
        return d;
    ivec3 x = )";
    switch (blend) {
    case kPassBlendBackAdd:
        text += "((e * ((da * min(s.rgb + d.rgb, 255)) >> 8)) >> 8) + ((sd * (255 - e)) >> 8) +\n"
                "              ((((e * s.rgb) >> 8) * (255 - da)) >> 8);\n";
        break;
    case kPassBlendBackMultiply:
        text += "((sd * ((e * s.rgb) >> 8)) >> 8) + ((sd * (255 - e)) >> 8) + ((((e * s.rgb) >> 8) * (255 - da)) >> "
                "8);\n";
        break;
    case kPassBlendBackScreen:
        text += "((((e * s.rgb) >> 8) * (255 - sd)) >> 8) + sd;\n";
        break;
    default:
        text += "((sd * (255 - e)) >> 8) + ((e * s.rgb) >> 8);\n";
        break;
    }
    text += "    return ivec4(Divide(x.x, na), Divide(x.y, na), Divide(x.z, na), na);\n}\n";
    return text;
}

std::string BlendFunction(int blend) {
    switch (blend) {
    case kPassBlendPlain:
        return std::string(kOpaqueTargetCommon) + kOpaqueTargetPlain;
    case kPassBlendScreen:
        return std::string(kOpaqueTargetCommon) + kOpaqueTargetScreen;
    case kPassBlendMultiply:
        return std::string(kOpaqueTargetCommon) + kOpaqueTargetMultiply;
    default:
        return AlphaTargetBlend(blend);
    }
}

} // namespace

int PassIndex(const TPassVariant& variant) {
    bool known = false;
    for (const int blend : kBlends)
        known = known || blend == variant.blend;
    if (!known || variant.mask < 0 || variant.mask > 2)
        return -1;
    return BlendBase(variant.blend) + 8 * variant.mask + 4 * int(variant.negative) + 2 * int(variant.grayscale) +
           int(variant.multiply);
}

int PassBlend(int layerMode, bool opaqueTarget) {
    if (opaqueTarget)
        return layerMode == kModeMultiply ? kPassBlendMultiply
               : layerMode == kModeScreen ? kPassBlendScreen
                                          : kPassBlendPlain;
    return layerMode == kModeAdd        ? kPassBlendBackAdd
           : layerMode == kModeMultiply ? kPassBlendBackMultiply
           : layerMode == kModeScreen   ? kPassBlendBackScreen
                                        : kPassBlendOver;
}

TPassVariant PassVariant(int index) {
    TPassVariant variant;
    if (index < 0 || index >= kPassCount)
        return variant;
    variant.blend = kBlends[index / 24];
    const int rest = index % 24;
    variant.mask = rest / 8;
    variant.negative = (rest & 4) != 0;
    variant.grayscale = (rest & 2) != 0;
    variant.multiply = (rest & 1) != 0;
    return variant;
}

std::string ShaderVersionLine(bool embedded) {
    return embedded ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

std::string VertexShaderSource(std::string_view versionLine) {
    return std::string(versionLine) + R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
uniform vec2 targetSize;
out vec2 foreCoord;
void main() {
    // Render targets keep row 0 at the bottom of clip space, so a texture read back row by row is top-down.
    gl_Position = vec4(position / targetSize * 2.0 - 1.0, 0.0, 1.0);
    foreCoord = texCoord;
}
)";
}

std::string PixelShaderSource(std::string_view versionLine, const TPassVariant& variant) {
    std::string text = std::string(versionLine) + kDeclarations;
    if (variant.mask == 1)
        text += kCoverageMask;
    else if (variant.mask == 2)
        text += kRuleMask;
    text += SampleSource(variant.mask != 0);
    const bool effects = variant.negative || variant.grayscale || variant.multiply;
    if (effects)
        text += ColourEffects(variant);
    text += BlendFunction(variant.blend);
    text += R"(
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy) - copyOrigin;
    ivec4 s = CopyPixel(at);
)";
    if (effects)
        text += "    s.rgb = Effects(s.rgb);\n";
    // The first draw into a fresh target replaces what it covers, whatever the opacity and mode (and so does an
    // opaque image at full opacity in normal mode on an opaque target).
    text += R"(    if (copyOnly != 0) {
        fragColor = vec4(s) / 255.0;
        return;
    }
    fragColor = vec4(Blend(Bytes(texelFetch(textureBack, at, 0)), s)) / 255.0;
}
)";
    return text;
}

std::string PresentShaderSource(std::string_view versionLine) {
    return std::string(versionLine) + R"(
uniform sampler2D textureFore;
in vec2 foreCoord;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(textureFore, vec2(foreCoord.x, 1.0 - foreCoord.y)).bgr, 1.0);
}
)";
}

} // namespace velmora
