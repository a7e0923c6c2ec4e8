// The font property record of a text layer: position and size of the text box, whole-text and per-glyph display
// properties, faces, sizes, spacing, colours, alignment and style; readable from tag parameters, with a one-line
// text form, and serializable so that it can be stacked, copied and saved.
#pragma once

#include <string_view>

#include <cstdint>
#include <map>
#include <string>

#include "file/Serializable.h"

namespace velmora {

// The parameters Apply reads, for the tags that take font properties; keep in step with Apply.
inline constexpr std::string_view kFontParameterNames[] = {
    "left",         "top",          "width",        "height",       "entireanchorx", "entireanchory", "anchorcenter",
    "entirealpha",  "entirexscale", "entireyscale", "entirerotate", "layermode",     "visible",       "alpha",
    "xscale",       "yscale",       "rotate",       "face",         "rubyface",      "size",          "rubysize",
    "spacetop",     "spacemiddle",  "spacebottom",  "kerning",      "rubykerning",   "color",         "shadowcolor",
    "outlinecolor", "align",        "style",        "vertical",     "hung"};

class CFontProperty : public ISerializable {
public:
    // Bits of `style`.
    enum EStyle : int {
        kStyleSingle = 1,
        kStyleShadow = 2,
        kStyleOutline = 4,
        kStyleBold = 8,
        kStyleItalic = 16,
        kStyleUnderline = 32,
        kStyleStrikeout = 64,
    };
    enum EAlign : int { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2, kAlignEqualize = 3 };

    // The defaults; the two faces are converted to the character code (they are written in Shift_JIS).
    explicit CFontProperty(int charCode = 0);

    // Changes only the fields whose parameter is present.
    void Apply(const std::map<std::string, std::string>& parameters);
    // "font" followed by name,value pairs.
    std::string ToText() const;

    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;

    bool Has(int styleBit) const { return (style & styleBit) != 0; }
    // Height of a line of this font: rubysize + spacetop + spacemiddle + size + spacebottom (+2 shadow, +4 outline).
    float LineHeight() const;

    float left = 0;
    float top = 0;
    float width = 640;
    float height = 480;
    float entireanchorx = 0;
    float entireanchory = 0;
    bool anchorcenter = true;
    float entirealpha = 1;
    float entirexscale = 1;
    float entireyscale = 1;
    float entirerotate = 0;
    int layermode = 0;
    bool visible = true;
    float alpha = 1;
    float xscale = 1;
    float yscale = 1;
    float rotate = 0;
    std::string face;
    std::string rubyface;
    std::uint8_t size = 24;
    std::uint8_t rubysize = 8;
    float spacetop = 0;
    float spacemiddle = 0;
    float spacebottom = 0;
    float kerning = 0;
    float rubykerning = 0;
    std::uint32_t color = 0xFFFFFF;
    std::uint32_t shadowcolor = 0;
    std::uint32_t outlinecolor = 0;
    int align = kAlignLeft;
    int style = 0;
    bool vertical = false;
    bool hung = true;
};

} // namespace velmora
