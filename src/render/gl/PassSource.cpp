// GLSL of the drawing passes.
#include "render/gl/PassSource.h"

namespace velmora {

namespace {

constexpr int kBlends[] = {kPassBlendPlain,   kPassBlendScreen,     kPassBlendMultiply,    kPassBlendOver,
                           kPassBlendBackAdd, kPassBlendBackScreen, kPassBlendBackMultiply};

int BlendBase(int blend) {
    return blend == kPassBlendPlain ? 0 : 24 * (blend - 1);
}

// Textures hold the surface bytes as they lie in memory (B, G, R, A in the channels r, g, b, a), so reading a
// texture back gives the engine's pixel layout with no conversion. Channel-aware effects take their weights in that
// order. Byte arithmetic is done on whole numbers of 0..255 where the software renderer rounds, so that both
// renderers agree to the last bit there.
constexpr const char* kDeclarations = R"(
uniform sampler2D textureFore;
uniform sampler2D textureMask;
uniform sampler2D textureBack;
uniform float alpha;
uniform vec3 colorMultiply;
uniform float maskTransitionVague;
uniform float maskTransitionStep;
uniform int colorKeyOn;
uniform vec3 colorKey;
in vec2 foreCoord;
out vec4 fragColor;
)";

constexpr const char* kRuleCoverage = R"(
    // Coverage 0..255 of the rule at this step, and alpha * (coverage + 1) / 256 like an 8-bit mask.
    float rule = floor(texture(textureMask, foreCoord).a * 255.0 + 0.5);
    float step = floor(maskTransitionStep * 255.0 + 0.5);
    float vague = floor(maskTransitionVague * 255.0 + 0.5);
    float cover = vague > 0.0 ? clamp(floor((step + vague - rule) * 256.0 / (2.0 * vague)), 0.0, 255.0)
                              : (rule <= step ? 255.0 : 0.0);
    fore.a = floor(floor(fore.a * 255.0 + 0.5) * (cover + 1.0) / 256.0) / 255.0;
)";

constexpr const char* kCoverageMask = R"(
    float mask = floor(texture(textureMask, foreCoord).a * 255.0 + 0.5);
    fore.a = floor(floor(fore.a * 255.0 + 0.5) * (mask + 1.0) / 256.0) / 255.0;
)";

std::string BlendOutput(int blend) {
    switch (blend) {
    case kPassBlendScreen:
        return "    fragColor = vec4(fore.rgb * fore.a, 0.0);\n";
    case kPassBlendMultiply:
        return "    fragColor = vec4(fore.rgb + (1.0 - fore.rgb) * (1.0 - fore.a), 1.0);\n";
    case kPassBlendPlain:
        return "    fragColor = fore;\n";
    default:
        break;
    }
    // Onto the back copy: the result alpha is the union of both; where both are present, the mode's colour.
    std::string overlap;
    if (blend == kPassBlendBackAdd)
        overlap = "clamp(back.rgb + fore.rgb, 0.0, 1.0)";
    else if (blend == kPassBlendBackScreen)
        overlap = "1.0 - (1.0 - back.rgb) * (1.0 - fore.rgb)";
    else if (blend == kPassBlendBackMultiply)
        overlap = "back.rgb * fore.rgb";
    std::string text = R"(    vec4 back = texelFetch(textureBack, ivec2(gl_FragCoord.xy), 0);
    float outAlpha = back.a * (1.0 - fore.a) + fore.a;
    if (outAlpha <= 0.0) {
        fragColor = back;
        return;
    }
)";
    if (overlap.empty())
        text += "    vec3 colour = back.rgb * back.a * (1.0 - fore.a) + fore.rgb * fore.a;\n";
    else
        text += "    vec3 colour = back.rgb * back.a * (1.0 - fore.a) + fore.rgb * fore.a * (1.0 - back.a) + (" +
                overlap + ") * back.a * fore.a;\n";
    text += "    fragColor = vec4(colour / outAlpha, outAlpha);\n";
    return text;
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
    text += "void main() {\n    vec4 fore = texture(textureFore, foreCoord);\n";
    // A colour key marks pixels of exactly that colour as absent and every other pixel as whole.
    text += "    if (colorKeyOn != 0)\n"
            "        fore.a = all(equal(floor(fore.rgb * 255.0 + 0.5), colorKey)) ? 0.0 : 1.0;\n";
    if (variant.mask == 1)
        text += kCoverageMask;
    else if (variant.mask == 2)
        text += kRuleCoverage;
    text += "    fore.a *= alpha;\n";
    if (variant.negative)
        text += "    fore.rgb = 1.0 - fore.rgb;\n";
    if (variant.grayscale)
        text += "    fore.rgb = vec3(dot(fore.rgb, vec3(0.114478, 0.586611, 0.298912)));\n";
    if (variant.multiply)
        text += "    fore.rgb *= colorMultiply;\n";
    text += BlendOutput(variant.blend);
    text += "}\n";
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
