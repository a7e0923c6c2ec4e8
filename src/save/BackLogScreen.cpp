// The backlog on screen: page by page under the engine's keys, and the scrollable layer of backloglayer.
#include "save/BackLogScreen.h"

#include "display/Stage.h"
#include "display/TweenManager.h"
#include "display/VelmoraLayer.h"
#include "script/IScriptReport.h"
#include "script/TagContext.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/MessageLayers.h"
#include "variables/VelmoraVariables.h"

#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

constexpr const char* kCovered =
    "バックログのメッセージレイヤー %s は表示中の文章のレイヤーのため、バックログを開けません。";
constexpr const char* kNoName = "バックログの名前が空のため、レイヤーツリーに置けません。";
constexpr const char* kNotAFiniteNumber = "%s には有限の数値を指定してください。(%s)";

// Rounds to the nearest whole number with halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
std::int32_t Whole(float value) {
    return static_cast<std::int32_t>(std::lround(value));
}

} // namespace

// `backlog` is a getter called at each use, so every operation acts on whatever backlog it returns
// at that moment.
CBackLogScreen::CBackLogScreen(CMessageLayers& messages, CStage& stage, CTweenManager* tweens,
                               CBackLogSettings& settings, std::function<std::shared_ptr<CBackLog>()> backlog,
                               CBackLog::CVoicePlayer playVoice)
    : m_messages(messages), m_stage(stage), m_tweens(tweens), m_settings(settings), m_backlog(std::move(backlog)),
      m_playVoice(std::move(playVoice)) {}

std::shared_ptr<CBackLog> CBackLogScreen::Pages() {
    // Every caller that goes through Pages gets a backlog already wired to play voices from its
    // links.
    std::shared_ptr<CBackLog> backlog = m_backlog();
    backlog->SetVoicePlayer(m_playVoice);
    return backlog;
}

void CBackLogScreen::SetLayersVisible(const std::vector<std::string>& names, bool visible) {
    const auto& root = m_stage.GetRoot();
    if (!root)
        return;
    // Names with no child under the root are skipped.
    for (const std::string& name : names)
        if (const auto node = root->GetChild(name))
            node->SetVisible(visible);
}

void CBackLogScreen::ShowIcon(bool show) {
    const auto it = m_settings.icons.find(m_messages.CurrentName());
    // The icon belongs to the message layer being read. It is shown or hidden only when that layer
    // has an enabled entry that names a layer.
    if (it == m_settings.icons.end() || !it->second.info.enabled || it->second.info.layer.empty())
        return;
    SetLayersVisible({it->second.info.layer}, show);
}

// A true result means the backlog did not open and nothing on screen was changed. Layers are
// hidden and the window is hidden only after OpenInLayer succeeds.
bool CBackLogScreen::Open() {
    CMessageLayerState* state = m_messages.Find(m_settings.name);
    if (!state || m_backlog()->PageCount() == 0)
        return true;
    // Pages shown in the layer being read would wipe out its page in progress.
    if (m_settings.name == m_messages.CurrentName()) {
        m_messages.Context().report.Log(1, kCovered, m_settings.name.c_str());
        return true;
    }
    if (Pages()->OpenInLayer(state->layer))
        return true;
    SetLayersVisible(m_settings.hideLayers, false);
    m_messages.HideWindow();
    ShowIcon(true);
    return false;
}

void CBackLogScreen::ShowOlder() {
    (void)Pages()->ScrollPage(true, false);
}

bool CBackLogScreen::ShowNewer() {
    return Pages()->ScrollPage(false, true);
}

// Undoes Open's changes to the screen: hidden layers and the window come back and the icon is
// hidden, before the pages are closed.
void CBackLogScreen::Close() {
    SetLayersVisible(m_settings.hideLayers, true);
    m_messages.ShowWindow();
    ShowIcon(false);
    Pages()->Close();
}

void CBackLogScreen::Reset() {
    const std::shared_ptr<CBackLog> backlog = m_backlog();
    // The message layers and the layer tree were reset already: nothing shown is left to tween away.
    backlog->Close();
    (void)backlog->ClearAll();
    backlog->SetTemplate(nullptr);
    backlog->downIn.clear();
    backlog->downOut.clear();
    backlog->upIn.clear();
    backlog->upOut.clear();
    backlog->marginTop = backlog->marginMiddle = backlog->marginBottom = 0;
    // The id, the include-font setting, icons and hidden layers go back to their defaults.
    m_settings = CBackLogSettings();
}

void CBackLogScreen::Register(const CTagContext& context) {
    // The handler holds references to the context's variables and report, so both must outlive the
    // registered tag.
    context.tags.Add("backloglayer",
                     {"id", "write", "includefont", "bind", "clear", "get_page_size", "get_displayed_page_min",
                      "get_displayed_page_max", "get_scroll_max", "page", "get_page_annotation", "get_page_offset",
                      "set_margin_top", "set_margin_middle", "set_margin_bottom"},
                     [this, &variables = context.variables, &report = context.report](const CScriptBlock& block, bool) {
                         BacklogLayer(block, variables, report);
                     });
}

void CBackLogScreen::BindLayer(CBackLog& backlog, bool bind) {
    const auto& root = m_stage.GetRoot();
    // Unbinding removes the node under the current name, if there is one, and closes the pages
    // whether or not a node was found.
    if (!bind) {
        if (root && root->GetChild(m_settings.name))
            root->SetChild(m_settings.name, nullptr);
        backlog.Close();
        return;
    }
    // Binding with no pages or no root does nothing and adds no node.
    if (backlog.PageCount() == 0 || !root)
        return;
    // The template is made only once; later binds reuse it even after the current message layer
    // changes.
    if (!backlog.HasTemplate()) {
        // Pages in the scrollable layer look like the message layer current when it is first shown.
        const auto& current = m_messages.Current().layer;
        auto layer = std::dynamic_pointer_cast<CTextLayer>(current->Clone(false));
        // The clone's font property is set from the source layer explicitly.
        layer->Property() = current->Property();
        backlog.SetTemplate(std::move(layer));
    }
    backlog.Bind();
    // The node wraps the backlog the getter returns now, so it is the same object the getters
    // below read.
    auto node = std::make_shared<CVelmoraLayer>(m_stage.GetRenderer(), m_tweens, m_backlog());
    // The node's properties act on the backlog itself (its top scrolls), not on an edit-page copy.
    node->SetSinglePage(true);
    root->SetChild(m_settings.name, node);
}

void CBackLogScreen::BacklogLayer(const CScriptBlock& block, CVelmoraVariables& variables, IScriptReport& report) {
    const std::shared_ptr<CBackLog> backlog = Pages();
    // The id is read first, so a bind in the same tag acts under the new name.
    if (const std::string* id = block.FindParam("id"))
        m_settings.name = *id;
    if (block.HasParam("write"))
        m_messages.WriteBacklog() = ParamFlag(block, "write");
    if (block.HasParam("includefont"))
        m_settings.includeFont = ParamFlag(block, "includefont");
    // Margins first, so that a layer bound by the same tag is laid out with them.
    const std::pair<const char*, float*> margins[] = {{"set_margin_top", &backlog->marginTop},
                                                      {"set_margin_middle", &backlog->marginMiddle},
                                                      {"set_margin_bottom", &backlog->marginBottom}};
    for (const auto& [name, margin] : margins) {
        const std::string* value = block.FindParam(name);
        if (!value)
            continue;
        char* end = nullptr;
        // `end` must reach the end of the string. "12px" is rejected because "px" is left over,
        // and "inf" or "nan" fail the finiteness test.
        const float number = std::strtof(value->c_str(), &end);
        // A margin that is no number would move every page out of reach.
        if (value->empty() || *end != '\0' || !std::isfinite(number))
            report.Error(1, block, kNotAFiniteNumber, name, value->c_str());
        else
            *margin = number;
    }
    if (const std::string* bind = block.FindParam("bind")) {
        // The empty name is no place in the layer tree (it is the default message layer's).
        if (m_settings.name.empty())
            report.Error(1, block, kNoName);
        else
            BindLayer(*backlog, *bind != "0");
    }
    // Clearing comes after bind. An unbind in the same tag closes the pages first, so ClearAll can
    // succeed.
    if (ParamFlag(block, "clear"))
        (void)backlog->ClearAll();
    if (const std::string* name = block.FindParam("get_page_size"))
        variables.SetInteger(*name, static_cast<std::int32_t>(backlog->PageCount()));
    if (const std::string* name = block.FindParam("get_displayed_page_min"))
        variables.SetInteger(*name, backlog->FirstShownPage());
    if (const std::string* name = block.FindParam("get_displayed_page_max"))
        variables.SetInteger(*name, backlog->LastShownPage());
    if (const std::string* name = block.FindParam("get_scroll_max"))
        variables.SetInteger(*name, Whole(backlog->ScrollMax()));
    // A missing page parameter gives -1. An out-of-range page returns here, so the two page
    // getters below set nothing.
    const std::int32_t page = block.HasParam("page") ? ParamInt(block, "page") : -1;
    if (page < 0 || static_cast<std::size_t>(page) >= backlog->PageCount())
        return;
    if (const std::string* name = block.FindParam("get_page_annotation"))
        variables.SetString(*name, backlog->Entry(static_cast<std::size_t>(page)).page.annotation);
    // PageOffset gives -1 until the layout has been made after binding, so the variable may
    // receive -1.
    if (const std::string* name = block.FindParam("get_page_offset"))
        variables.SetInteger(*name, Whole(backlog->PageOffset(static_cast<std::size_t>(page))));
}

} // namespace velmora
