// The font and layout control tags: fontdefault, fontinit, font, /font, prohibit, indent and wordparts.
#include "file/CharCode.h"
#include "script/IScriptReport.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"

namespace velmora {

std::vector<std::string> SplitCharacters(const std::string& text) {
    std::vector<std::string> characters;
    const int code = GetProcessCharCode();
    // Each step takes CharLength bytes from pos under the process character code, so a multibyte
    // character becomes one entry; an empty text gives an empty vector.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharLength(text, pos, code);
        characters.push_back(text.substr(pos, length));
        pos += length;
    }
    return characters;
}

std::map<std::string, std::string> ParameterMap(const CScriptBlock& block) {
    // If Params holds a name twice, std::map's range constructor keeps the first value; the
    // entries come out sorted by name.
    return std::map<std::string, std::string>(block.Params().begin(), block.Params().end());
}

namespace {

std::set<std::string> CharacterSet(const std::string& text) {
    const std::vector<std::string> characters = SplitCharacters(text);
    // A std::set drops repeated characters and their order, so "aab" and "ba" give the same set.
    return std::set<std::string>(characters.begin(), characters.end());
}

void Font(CMessageLayers& messages, const CScriptBlock& block, bool restoring) {
    CMessageLayerState& state = messages.Current();
    // Starts from the layer's current property, so any attribute the block leaves out keeps its
    // present value.
    CFontProperty property = state.layer->Property();
    property.Apply(ParameterMap(block));
    state.layer->Property() = property;
    // Without stack the top entry is replaced: [A] with a font tag gives [A'], and a following
    // /font finds fewer than two entries and fails. With stack it gives [A, A'], and /font returns
    // to A.
    if (state.fonts.empty() || ParamSwitch(block, "stack"))
        state.fonts.push_back(property);
    else
        state.fonts.back() = property;
    messages.Record(block, restoring);
}

void EndFont(CMessageLayers& messages, const CScriptBlock& block, bool restoring) {
    CMessageLayerState& state = messages.Current();
    // The bottom entry is the base font and is never popped. A /font with fewer than two entries
    // only reports, and it is not recorded.
    if (state.fonts.size() < 2) {
        messages.Context().report.Error(3, block, "対になるfontタグが見つかりません。");
        return;
    }
    state.fonts.pop_back();
    state.layer->Property() = state.fonts.back();
    messages.Record(block, restoring);
}

// A layout block is the layer's setting of its kind until the next one, also when it is run again.
void KeepLayout(CMessageLayers& messages, const CScriptBlock& block, bool restoring) {
    // The map is keyed by tag name, so indent and wordparts keep separate entries here, unlike the
    // recorder's single shared slot.
    messages.Current().layout[block.Name()] = block;
    messages.Record(block, restoring);
}

void DefaultFont(CMessageLayers& messages, const CScriptBlock& block) {
    // Only the shared default is changed. A layer picks it up through fontinit, not at once.
    messages.DefaultFont().Apply(ParameterMap(block));
    CScriptBlock& kept = messages.DefaultFontBlock();
    // The first fontdefault creates a kept block with no parameters. Each later one sets its
    // parameters over it, so the block gathers every parameter given so far, and the last value
    // wins.
    if (kept.Name().empty())
        kept = CScriptBlock(block.Name(), {}, block.Line());
    for (const auto& [name, value] : block.Params())
        kept.SetParam(name, value);
}

void Indent(CMessageLayers& messages, const CScriptBlock& block, bool restoring) {
    // The pair text is read two characters at a time as opener and closer: "()[]" gives ( → ) and
    // [ → ].
    const std::vector<std::string> characters = SplitCharacters(ParamText(block, "pair"));
    std::map<std::string, std::string> pairs;
    // An odd last character has no closer and is ignored.
    for (std::size_t i = 0; i + 1 < characters.size(); i += 2)
        pairs[characters[i]] = characters[i + 1];
    messages.Current().layer->SetIndent(pairs, ParamInt(block, "range"), ParamFlag(block, "nest"));
    KeepLayout(messages, block, restoring);
}

} // namespace

void RegisterMessageFontTags(CMessageLayers& messages) {
    const CTagContext& context = messages.Context();
    // The handlers hold a raw pointer, so `messages` must outlive every use of the registered
    // tags.
    CMessageLayers* m = &messages;
    // Not recorded: the default applies to layers selected later, not to the page.
    context.tags.Add("fontdefault", CTagParameters::Of(kFontParameterNames),
                     [m](const CScriptBlock& block, bool) { DefaultFont(*m, block); });
    context.tags.Add("fontinit", {}, [m](const CScriptBlock& block, bool restoring) {
        CMessageLayerState& state = m->Current();
        state.layer->Property() = m->DefaultFont();
        // Resets the font stack to a single base entry equal to the default, which drops any
        // nested font entries.
        state.fonts.assign(1, m->DefaultFont());
        m->Record(block, restoring);
    });
    context.tags.Add("font", CTagParameters::Of(kFontParameterNames, {"stack", "exclude_backlog"}),
                     [m](const CScriptBlock& block, bool restoring) { Font(*m, block, restoring); });
    context.tags.Add("/font", {}, [m](const CScriptBlock& block, bool restoring) { EndFont(*m, block, restoring); });
    context.tags.Add("prohibit", {"head", "foot"}, [m](const CScriptBlock& block, bool restoring) {
        // head and foot are passed as character sets, so their order and any repeats do not
        // matter.
        m->Current().layer->SetProhibit(CharacterSet(ParamText(block, "head")), CharacterSet(ParamText(block, "foot")));
        KeepLayout(*m, block, restoring);
    });
    context.tags.Add("indent", {"pair", "nest", "range"},
                     [m](const CScriptBlock& block, bool restoring) { Indent(*m, block, restoring); });
    context.tags.Add("wordparts", {"parts"}, [m](const CScriptBlock& block, bool restoring) {
        m->Current().layer->SetWordParts(CharacterSet(ParamText(block, "parts")));
        KeepLayout(*m, block, restoring);
    });
}

} // namespace velmora
