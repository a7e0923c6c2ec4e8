// The checker's page check.
#include "OverflowCheck.h"

#include "script/ParsedScript.h"
#include "text/FontRenderer.h"
#include "text/TextLayer.h"

namespace velmora::tool {

namespace {

// Copies the block's parameters into a map for CFontProperty::Apply. If a name repeats, its last
// value wins.
std::map<std::string, std::string> ParamMap(const CScriptBlock& block) {
    std::map<std::string, std::string> params;
    for (const auto& [name, value] : block.Params())
        params[name] = value;
    return params;
}

// A value computed when the game runs cannot be laid out beforehand.
bool HasComputedValue(const CScriptBlock& block) {
    for (const auto& [name, value] : block.Params())
        if (value.starts_with('$'))
            return true;
    return false;
}

} // namespace

// One renderer is shared by every layer Check creates. m_defaults starts from the character code
// and then takes fontdefault settings.
COverflowCheck::COverflowCheck(int charCode)
    : m_renderer(std::make_shared<CFontRenderer>(CFontRenderer::MakeDefaultFonts(), nullptr)), m_charCode(charCode),
      m_defaults(charCode) {}

COverflowCheck::~COverflowCheck() = default;

// Settings build up across calls and scripts. Check copies m_defaults when it starts, so defaults
// must be applied before the scripts are checked.
void COverflowCheck::ApplyDefaults(const CParsedScript& script) {
    for (const CScriptBlock& block : script.m_blocks)
        if (block.Name() == "fontdefault" && !HasComputedValue(block))
            m_defaults.Apply(ParamMap(block));
}

std::vector<COverflowFinding> COverflowCheck::Check(const CParsedScript& script) {
    std::vector<COverflowFinding> findings;
    // A fresh layer for each script, so pages and font changes never carry over between scripts.
    CTextLayer layer(m_renderer, nullptr);
    layer.SetCharacterCode(m_charCode);
    layer.Property() = m_defaults;
    std::vector<CFontProperty> fonts; // the font stack above the defaults
    int otherLayers = 0;              // chgmsg depth: text there goes to a layer of unknown geometry
    bool reported = false;            // one finding per page
    for (const CScriptBlock& block : script.m_blocks) {
        const std::string& tag = block.Name();
        // chgmsg blocks nest by count. A stray /chgmsg cannot drive the depth below zero.
        if (tag == "chgmsg") {
            ++otherLayers;
        } else if (tag == "/chgmsg") {
            otherLayers = otherLayers > 0 ? otherLayers - 1 : 0;
        } else if (otherLayers > 0) {
            continue;
        } else if (tag == "font" && !HasComputedValue(block)) {
            fonts.push_back(layer.Property());
            layer.Property().Apply(ParamMap(block));
        } else if (tag == "/font" && !fonts.empty()) {
            layer.Property() = fonts.back();
            fonts.pop_back();
        } else if (tag == "rt") {
            // The blank-line option is on when omitblankline is present and not "0".
            layer.NewLine(block.FindParam("omitblankline") && *block.FindParam("omitblankline") != "0");
        } else if (tag == "rp") {
            // [rp] ends the page, so the next overflow on the new page is reported again.
            layer.ClearPageNow();
            reported = false;
        } else if (tag == "print") {
            const std::string* text = block.FindParam("data");
            // A window without a size set anywhere is not one the author laid text out in.
            if (!text || text->starts_with('$') || layer.Property().width <= 0 || layer.Property().height <= 0)
                continue;
            const int result = layer.PrintText(*text);
            // Only the first overflow is reported until the next [rp]. A word too wide for the
            // window is reported every time it occurs.
            if (result == CTextLayer::kPageFull && !reported) {
                findings.push_back({block.Line(), "the text overflows its message window here and goes on to a new "
                                                  "page by itself: end the page with [rp] before it fills"});
                reported = true;
            } else if (result == CTextLayer::kUnitTooWide) {
                findings.push_back({block.Line(), "a word is wider than its message window and is dropped: break "
                                                  "it or widen the window"});
            }
            // After an overflow the page is cleared, as the engine starts a new one, so the
            // following text is measured from the top of a page.
            if (result == CTextLayer::kPageFull)
                layer.ClearPageNow();
        }
    }
    return findings;
}

} // namespace velmora::tool
