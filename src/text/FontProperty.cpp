// Reading the font property record from tag parameters, its text form and its saved form.
#include "text/FontProperty.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "file/CharCode.h"
#include "file/Serializer.h"
#include "file/TextConvert.h"

namespace velmora {

namespace {

// "ＭＳ ゴシック" in Shift_JIS.
const char kDefaultFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// Keep in the order of the layer-mode and alignment codes.
const std::pair<const char*, int> kLayerModes[] = {{"normal", 0}, {"add", 1}, {"multiply", 2}, {"screen", 4}};
// Indexes run 0 to 3 in table order, so WordOf and the word lambda in Apply can map an align value
// to its word and back.
const std::pair<const char*, int> kAligns[] = {{"left", 0}, {"center", 1}, {"right", 2}, {"equalize", 3}};
// Keep in bit order: the text form lists the words in this order.
const std::pair<const char*, int> kStyleWords[] = {{"single", 1},  {"shadow", 2},     {"outline", 4},   {"bold", 8},
                                                   {"italic", 16}, {"underline", 32}, {"strikeout", 64}};

// std::atof yields 0 for text that does not start with a number, so "abc" or an empty value sets
// the field to 0 rather than leaving it as it was.
float ToFloat(const std::string& text) {
    return static_cast<float>(std::atof(text.c_str()));
}

// Nine significant digits are enough to write any float so that it reads back to the same value;
// 640 gives "640" and 0.5 gives "0.5".
std::string Number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", 9, value);
    return buffer;
}

// Upper-case hex with a 0x prefix, so 0xFFFFFF gives "0xFFFFFF" and 0 gives "0x0"; Apply's strtoul
// with base 16 accepts the prefix when reading it back.
std::string Hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

// Returns null when no entry has the code, and ToText then leaves that pair out of the text.
const char* WordOf(const std::pair<const char*, int> (&table)[4], int value) {
    for (const auto& [word, code] : table) {
        if (code == value)
            return word;
    }
    return nullptr;
}

} // namespace

// Only UTF-8 gets converted bytes; under any other code both faces keep the Shift_JIS bytes as
// they are.
CFontProperty::CFontProperty(int charCode) {
    face = rubyface = charCode == kCharCodeUtf8 ? SjisToUtf8(kDefaultFace) : std::string(kDefaultFace);
}

// With the defaults (rubysize 8, size 24, no spacing) this is 32, and setting both the shadow and
// the outline bits makes it 38.
float CFontProperty::LineHeight() const {
    return rubysize + spacetop + spacemiddle + size + spacebottom + (Has(kStyleShadow) ? 2 : 0) +
           (Has(kStyleOutline) ? 4 : 0);
}

// Each helper below writes its field only when the parameter is present, so a tag that names two
// parameters changes exactly two fields.
void CFontProperty::Apply(const std::map<std::string, std::string>& parameters) {
    auto get = [&](const char* name) -> const std::string* {
        auto it = parameters.find(name);
        return it == parameters.end() ? nullptr : &it->second;
    };
    auto pixels = [&](const char* name, float& field) {
        if (const std::string* value = get(name))
            field = ToFloat(*value);
    };
    // Converts tag units to fractions: alpha 255 becomes 1, xscale 150 becomes 1.5.
    auto scaled = [&](const char* name, float& field, float divisor) {
        if (const std::string* value = get(name))
            field = ToFloat(*value) / divisor;
    };
    // std::atoi, so "1" or "2" turn the flag on, while "0" and any word such as "true" turn it
    // off.
    auto flag = [&](const char* name, bool& field) {
        if (const std::string* value = get(name))
            field = std::atoi(value->c_str()) != 0;
    };
    // The parsed int is truncated to 8 bits, so size 300 is stored as 44.
    auto byte = [&](const char* name, std::uint8_t& field) {
        if (const std::string* value = get(name))
            field = static_cast<std::uint8_t>(std::atoi(value->c_str()));
    };
    // Base 16 takes "FF0000" and "0xFF0000" alike; text that is not hex gives 0.
    auto colour = [&](const char* name, std::uint32_t& field) {
        if (const std::string* value = get(name))
            field = static_cast<std::uint32_t>(std::strtoul(value->c_str(), nullptr, 16));
    };
    // A value that matches no word leaves the field unchanged.
    auto word = [&](const char* name, const std::pair<const char*, int>(&table)[4], int& field) {
        if (const std::string* value = get(name)) {
            for (const auto& [text, code] : table) {
                if (*value == text)
                    field = code;
            }
        }
    };
    pixels("left", left);
    pixels("top", top);
    pixels("width", width);
    pixels("height", height);
    pixels("entireanchorx", entireanchorx);
    pixels("entireanchory", entireanchory);
    flag("anchorcenter", anchorcenter);
    scaled("entirealpha", entirealpha, 255);
    scaled("entirexscale", entirexscale, 100);
    scaled("entireyscale", entireyscale, 100);
    pixels("entirerotate", entirerotate);
    word("layermode", kLayerModes, layermode);
    flag("visible", visible);
    scaled("alpha", alpha, 255);
    scaled("xscale", xscale, 100);
    scaled("yscale", yscale, 100);
    pixels("rotate", rotate);
    if (const std::string* value = get("face"))
        face = *value;
    if (const std::string* value = get("rubyface"))
        rubyface = *value;
    byte("size", size);
    byte("rubysize", rubysize);
    pixels("spacetop", spacetop);
    pixels("spacemiddle", spacemiddle);
    pixels("spacebottom", spacebottom);
    pixels("kerning", kerning);
    pixels("rubykerning", rubykerning);
    colour("color", color);
    colour("shadowcolor", shadowcolor);
    colour("outlinecolor", outlinecolor);
    word("align", kAligns, align);
    // A present style replaces the whole mask, so an empty value clears every bit.
    if (const std::string* value = get("style")) {
        style = 0;
        std::size_t start = 0;
        // The test uses <= so that the text after the last comma is also read; "bold," yields
        // "bold" then "", and start then passes size() and the loop ends.
        while (start <= value->size()) {
            std::size_t end = value->find(',', start);
            if (end == std::string::npos)
                end = value->size();
            const std::string item = value->substr(start, end - start);
            // The combined word sets both bits, 2|4; unknown items add nothing, so "bold,italic"
            // gives 8|16 = 24.
            if (item == "outline_shadow")
                style |= kStyleShadow | kStyleOutline;
            for (const auto& [text, bit] : kStyleWords) {
                if (item == text)
                    style |= bit;
            }
            start = end + 1;
        }
    }
    flag("vertical", vertical);
    flag("hung", hung);
}

// Scaled fields are multiplied back into tag units, the reverse of Apply's division: entirealpha
// 0.5 is written as 127.5.
std::string CFontProperty::ToText() const {
    std::string text = "font";
    auto pair = [&](const char* name, const std::string& value) {
        text += ",";
        text += name;
        text += ",";
        text += value;
    };
    auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    pair("left", Number(left));
    pair("top", Number(top));
    pair("width", Number(width));
    pair("height", Number(height));
    pair("entirealpha", Number(entirealpha * 255));
    pair("entireanchorx", Number(entireanchorx));
    pair("entireanchory", Number(entireanchory));
    pair("entirerotate", Number(entirerotate));
    pair("alpha", Number(alpha * 255));
    pair("rotate", Number(rotate));
    pair("size", std::to_string(size));
    pair("rubysize", std::to_string(rubysize));
    pair("spacetop", Number(spacetop));
    pair("spacemiddle", Number(spacemiddle));
    pair("spacebottom", Number(spacebottom));
    pair("kerning", Number(kerning));
    pair("rubykerning", Number(rubykerning));
    pair("entirexscale", Number(entirexscale * 100));
    pair("entireyscale", Number(entireyscale * 100));
    pair("xscale", Number(xscale * 100));
    pair("yscale", Number(yscale * 100));
    pair("color", Hex(color));
    pair("shadowcolor", Hex(shadowcolor));
    pair("outlinecolor", Hex(outlinecolor));
    pair("face", face);
    pair("rubyface", rubyface);
    pair("anchorcenter", flag(anchorcenter));
    pair("visible", flag(visible));
    pair("vertical", flag(vertical));
    pair("hung", flag(hung));
    // Codes with no word in the table are left out, so that pair is missing from the text.
    if (const char* mode = WordOf(kLayerModes, layermode))
        pair("layermode", mode);
    if (const char* word = WordOf(kAligns, align))
        pair("align", word);
    // Words follow kStyleWords, which is bit order, and are joined by a backslash and a comma;
    // bold and italic give "bold\,italic", and no bits give an empty value.
    std::string words;
    for (const auto& [name, bit] : kStyleWords) {
        if (!Has(bit))
            continue;
        if (!words.empty())
            words += "\\,";
        words += name;
    }
    pair("style", words);
    return text;
}

// Members are saved behind keys 1, 2, ... in declaration order; keep new fields at the end.
void CFontProperty::Serialize(CSerializer& s) const {
    // Keys run 1 to 33, one per field; Deserialize must read the same fields in the same order,
    // because a key means nothing but its position.
    int key = 0;
    s.Put(++key, left);
    s.Put(++key, top);
    s.Put(++key, width);
    s.Put(++key, height);
    s.Put(++key, entireanchorx);
    s.Put(++key, entireanchory);
    s.Put(++key, anchorcenter);
    s.Put(++key, entirealpha);
    s.Put(++key, entirexscale);
    s.Put(++key, entireyscale);
    s.Put(++key, entirerotate);
    s.Put(++key, static_cast<std::int32_t>(layermode));
    s.Put(++key, visible);
    s.Put(++key, alpha);
    s.Put(++key, xscale);
    s.Put(++key, yscale);
    s.Put(++key, rotate);
    s.Put(++key, face);
    s.Put(++key, rubyface);
    s.Put(++key, size);
    s.Put(++key, rubysize);
    s.Put(++key, spacetop);
    s.Put(++key, spacemiddle);
    s.Put(++key, spacebottom);
    s.Put(++key, kerning);
    s.Put(++key, rubykerning);
    // Unsigned colours go out as int32 with the same bits; 0xFFFFFFFF is stored as -1 and
    // Deserialize's cast restores it.
    s.Put(++key, static_cast<std::int32_t>(color));
    s.Put(++key, static_cast<std::int32_t>(shadowcolor));
    s.Put(++key, static_cast<std::int32_t>(outlinecolor));
    s.Put(++key, static_cast<std::int32_t>(align));
    s.Put(++key, static_cast<std::int32_t>(style));
    s.Put(++key, vertical);
    s.Put(++key, hung);
}

void CFontProperty::Deserialize(CSerializer& s) {
    // The value starts as the field's current content, so if Get does not write it the field is
    // left as it was; the result is cast back to the field's own type.
    auto integer = [&](int key, auto& field) {
        std::int32_t value = static_cast<std::int32_t>(field);
        s.Get(key, value);
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    };
    int key = 0;
    s.Get(++key, left);
    s.Get(++key, top);
    s.Get(++key, width);
    s.Get(++key, height);
    s.Get(++key, entireanchorx);
    s.Get(++key, entireanchory);
    s.Get(++key, anchorcenter);
    s.Get(++key, entirealpha);
    s.Get(++key, entirexscale);
    s.Get(++key, entireyscale);
    s.Get(++key, entirerotate);
    integer(++key, layermode);
    s.Get(++key, visible);
    s.Get(++key, alpha);
    s.Get(++key, xscale);
    s.Get(++key, yscale);
    s.Get(++key, rotate);
    s.Get(++key, face);
    s.Get(++key, rubyface);
    s.Get(++key, size);
    s.Get(++key, rubysize);
    s.Get(++key, spacetop);
    s.Get(++key, spacemiddle);
    s.Get(++key, spacebottom);
    s.Get(++key, kerning);
    s.Get(++key, rubykerning);
    integer(++key, color);
    integer(++key, shadowcolor);
    integer(++key, outlinecolor);
    integer(++key, align);
    integer(++key, style);
    s.Get(++key, vertical);
    s.Get(++key, hung);
}

} // namespace velmora
