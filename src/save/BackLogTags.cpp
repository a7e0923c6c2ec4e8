// The backlog's data tags and var operations.
#include "save/BackLogTags.h"

#include "script/IScriptReport.h"
#include "script/TagContext.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/BlockText.h"
#include "text/MessageLayers.h"
#include "variables/VelmoraVariables.h"

#include <algorithm>

namespace velmora {

namespace {

// Splits on commas and drops empty pieces, with no trimming of spaces. For "a,,b" this gives "a"
// then "b"; a trailing comma adds nothing; an empty string gives an empty list.
std::vector<std::string> CommaList(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        // When no comma is left, find returns npos and std::min turns it into text.size(), so the
        // last piece runs to the end. Start then becomes size + 1, which ends the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start)
            names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

} // namespace

CBackLogTags::CBackLogTags(CMessageLayers& messages, std::function<CBackLog&()> backlog,
                           std::function<void(bool)> allow)
    : m_messages(messages), m_backlog(std::move(backlog)), m_allow(std::move(allow)) {}

void CBackLogTags::Register(const CTagContext& context) {
    context.tags.Add("backlog", {"allow", "includefont", "messagelayer", "layer", "hide", "clear"},
                     [this](const CScriptBlock& block, bool) { Backlog(block); });
    context.tags.Add("writebacklog", {"mode"},
                     [this](const CScriptBlock& block, bool) { m_messages.WriteBacklog() = ParamFlag(block, "mode"); });
    CVelmoraVariables& variables = context.variables;
    context.tags.AddVarOperation("get_backlog_size", [this, &variables](const CScriptBlock& block, const std::string&) {
        // Stores the page count in the variable named by `name`, cast to a 32-bit integer.
        variables.SetInteger(ParamText(block, "name"), static_cast<std::int32_t>(m_backlog().PageCount()));
    });
    context.tags.AddVarOperation("get_backlog_tags", [this, &variables](const CScriptBlock& block, const std::string&) {
        const CBackLog& backlog = m_backlog();
        const std::int32_t page = ParamInt(block, "page");
        // A page index out of range leaves the variables untouched and reports nothing.
        if (page < 0 || static_cast<std::size_t>(page) >= backlog.PageCount())
            return;
        const CBackLog::CEntry& entry = backlog.Entry(static_cast<std::size_t>(page));
        WriteBlockTexts(variables, ParamText(block, "name"), entry.startFonts, entry.blocks,
                        ParamFlag(block, "allfont"));
    });
}

void CBackLogTags::Backlog(const CScriptBlock& block) {
    // Called on every backlog tag, even one that only sets another parameter, with whatever
    // ParamSwitch gives for `allow`.
    m_allow(ParamSwitch(block, "allow"));
    if (block.HasParam("includefont"))
        m_settings.includeFont = ParamFlag(block, "includefont");
    if (const std::string* name = block.FindParam("messagelayer")) {
        m_settings.name = *name;
        // The layer is made for the backlog; the current message layer stays current.
        if (!m_messages.Find(*name)) {
            // The name is copied before the Select calls, because they change what CurrentName
            // returns.
            const std::string current = m_messages.CurrentName();
            m_messages.Select(*name, nullptr);
            m_messages.Select(current, nullptr);
        }
    }
    if (const std::string* layer = block.FindParam("layer")) {
        // The icon is keyed by the message layer current when the tag runs, so each message layer
        // keeps its own. operator[] creates the entry on first use.
        CIconInfo& icon = m_settings.icons[m_messages.CurrentName()].info;
        icon.enabled = true;
        icon.layer = *layer;
    }
    if (const std::string* hide = block.FindParam("hide"))
        m_settings.hideLayers = CommaList(*hide);
    if (ParamFlag(block, "clear"))
        (void)m_backlog().ClearAll();
}

CBackLog::CPage CBackLogTags::PageBounds(const std::string& layer) {
    CBackLog::CPage bounds;
    const CMessageLayerState* state = m_messages.Find(layer);
    // When the layer is missing or has no text size, the page gets default bounds.
    if (!state)
        return bounds;
    const CTextLayer& text = *state->layer;
    const float width = text.GetTextWidth();
    const float height = text.GetTextHeight();
    if (width <= 0 || height <= 0)
        return bounds;
    // The text box's corners through the layer's own placement (anchor, scale, rotation).
    CMatrix2D matrix;
    text.ApplyTransform(matrix);
    const float left = text.Property().left;
    const float top = text.Property().top;
    bool first = true;
    // The corners are the last pixels inside the box: left 10 and width 100 give x from 10 to 109.
    // Mapping all four corners and keeping the min and max gives the axis-aligned box of a scaled
    // or rotated text area.
    for (const TPoint<float> corner : {TPoint<float>{left, top},
                                       {left + width - 1, top},
                                       {left + width - 1, top + height - 1},
                                       {left, top + height - 1}}) {
        const TPoint<float> p = matrix.Map(corner);
        // The first corner seeds all four edges; later corners only widen them.
        bounds.left = first ? p.x : std::min(bounds.left, p.x);
        bounds.top = first ? p.y : std::min(bounds.top, p.y);
        bounds.right = first ? p.x : std::max(bounds.right, p.x);
        bounds.bottom = first ? p.y : std::max(bounds.bottom, p.y);
        first = false;
    }
    return bounds;
}

void CBackLogTags::Commit(const std::string& layer, const CMessagePageRecorder::CPage& page) {
    CBackLog::CPage bounds = PageBounds(layer);
    // The annotation is read when the page is committed, so each page keeps the value the variable
    // had at that moment.
    bounds.annotation = m_messages.Context().variables.GetString("s.backlog.annotation");
    // includeFont is read per commit, so changing it with the backlog tag affects only pages
    // committed afterwards.
    m_backlog().CommitPage(page, m_settings.includeFont, std::move(bounds));
}

} // namespace velmora
