// The message layer table, the selection of the current layer and the message service of the engine core.
#include "text/MessageLayers.h"

#include "display/Stage.h"
#include "display/TweenManager.h"
#include "display/VelmoraLayer.h"
#include "file/CharCode.h"
#include "script/IScriptMachine.h"
#include "text/MessageTags.h"
#include "text/TextTweenHooks.h"
#include "variables/VelmoraVariables.h"

#include <iterator>

namespace velmora {

CMessageLayers::CMessageLayers(const CTagContext& context, CStage& stage, CTweenManager& tweens)
    : m_context(context), m_stage(stage), m_tweens(tweens), m_defaultFont(GetProcessCharCode()) {
    // Reset creates the default layer (empty name) and makes it current.
    Reset();
}

CMessageLayers::~CMessageLayers() {
    // The glyph goes back to the tree before the layers it may be attached to are released.
    ShowClickWaitGlyph(false);
    auto& staged = m_stage.GetMessageLayers();
    for (const auto& [name, state] : m_layers) {
        const auto it = staged.find(name);
        // An entry is erased only while it still refers to this object's layer, so an entry
        // replaced by another owner is kept.
        if (it != staged.end() && it->second.layer == state.layer)
            staged.erase(it);
    }
}

void CMessageLayers::Register() {
    RegisterMessageTextTags(*this);
    RegisterMessageFontTags(*this);
    RegisterMessageTweenTag(*this);
    RegisterMessageLayerTags(*this);
    RegisterMessageModeTags(*this);
    RegisterLinkTags(*this);
    RegisterMessageVarOperations(*this);
}

void CMessageLayers::Reset() {
    // The glyph is returned first, because a homing glyph may sit on a layer that is about to be
    // dropped.
    ShowClickWaitGlyph(false);
    for (auto& [name, state] : m_layers) {
        // Layers leave the tree before the table is cleared, which would lose their names.
        if (state.inTree)
            PutInTree(name, state, false);
        m_stage.GetMessageLayers().erase(name);
    }
    m_layers.clear();
    m_chgmsgStack.clear();
    m_defaultFont = CFontProperty(GetProcessCharCode());
    m_defaultFontBlock = CScriptBlock();
    m_ruby = CRubyCapture();
    m_writeBacklog = true;
    m_recorder.Clear();
    m_backlogTweens.clear();
    m_current.clear();
    // Recreates the default layer; Current() uses at() and would throw if no current entry
    // existed.
    Select(std::string(), nullptr);
}

CMessageLayerState* CMessageLayers::Find(const std::string& name) {
    const auto it = m_layers.find(name);
    return it == m_layers.end() ? nullptr : &it->second;
}

CMessageLayerState& CMessageLayers::Create(const std::string& name) {
    // Select calls this only for a name it did not find, so operator[] inserts a fresh state.
    CMessageLayerState& state = m_layers[name];
    const auto& graphics = m_stage.GetRenderer();
    // Each layer has its own font sources and glyph renderer: game font files, pre-rendered fonts, system fonts.
    auto fonts = std::make_shared<CFontRenderer>(CFontRenderer::MakeDefaultFonts(), graphics);
    state.layer = std::make_shared<CLinkableTextLayer>(std::move(fonts), graphics, &m_tweens);
    state.layer->SetTweenHooks(MakeTextTweenHooks(m_tweens));
    // The stage lists the layer outside the tree until PutInTree says otherwise.
    m_stage.GetMessageLayers()[name] = CStage::CMessageLayer{state.layer, false};
    return state;
}

void CMessageLayers::PutInTree(const std::string& name, CMessageLayerState& state, bool inTree) {
    const auto& root = m_stage.GetRoot();
    // The empty name is the default message layer; it has no place in the tree.
    if (!root || name.empty())
        return;
    if (inTree) {
        // Each time the layer is put in the tree, a new node is made around the same text layer.
        auto node = std::make_shared<CVelmoraLayer>(m_stage.GetRenderer(), &m_tweens, state.layer);
        // Edits of the node go to the layer itself: an edit-page copy would no longer receive the text.
        node->SetSinglePage(true);
        root->SetChild(name, node);
    } else if (state.inTree)
        root->SetChild(name, nullptr);
    state.inTree = inTree;
    // The stage's copy of the tree state is kept in step.
    m_stage.GetMessageLayers()[name].inTree = inTree;
}

void CMessageLayers::Select(const std::string& name, const std::string* layered) {
    CMessageLayerState* found = Find(name);
    CMessageLayerState& state = found ? *found : Create(name);
    if (layered)
        PutInTree(name, state, *layered != "0");
    // On first selection the layer takes the default font as it is at that moment. That one-entry
    // stack is also the recorder's start font list, so later fontdefault changes leave this layer
    // alone.
    if (state.fonts.empty()) {
        state.layer->Property() = m_defaultFont;
        state.fonts.push_back(m_defaultFont);
        m_recorder.SetStartFonts(name, state.fonts);
    }
    SetCurrentName(name);
}

void CMessageLayers::SetCurrentName(const std::string& name) {
    m_current = name;
    m_stage.SetCurrentMessageLayer(name);
    // Scripts can read the current layer's name from this variable.
    m_context.variables.SetString("s.current_message_layer", name);
}

void CMessageLayers::RecordPending(const std::string& layer) {
    if (!m_pendingBlocks)
        return;
    // Pending blocks go in before the block being recorded, in the order they were kept.
    for (const CScriptBlock& block : m_pendingBlocks(layer))
        m_recorder.Record(layer, block);
}

void CMessageLayers::Record(const CScriptBlock& block, bool restoring) {
    if (restoring)
        return;
    // Blocks replayed from a record are already in it; recording them again would duplicate them.
    RecordPending(m_current);
    m_recorder.Record(m_current, block);
}

CMessagePageRecorder::CPage CMessageLayers::EndPage() {
    RecordPending(m_current);
    return m_recorder.EndPage(m_current, Current().fonts);
}

CTextLayer::CTweenList* CMessageLayers::TweenList(const std::string& type) {
    CMessageLayerState& state = Current();
    if (type == "in")
        return &state.inTweens;
    if (type == "out")
        return &state.outTweens;
    if (type == "show")
        return &state.showTweens;
    if (type == "hide")
        return &state.hideTweens;
    // A backlog type is looked up by its index: "backlog_up_in" is index 2. Without a provider, a
    // list in m_backlogTweens is created on first request and kept there.
    for (int which = 0; which < static_cast<int>(std::size(kBacklogTweenTypes)); ++which)
        if (type == kBacklogTweenTypes[which])
            return m_backlogTweenLists ? m_backlogTweenLists(which) : &m_backlogTweens[type];
    return nullptr;
}

bool CMessageLayers::IsTextShown() {
    return Current().layer->IsShowDone();
}

void CMessageLayers::CompleteText() {
    Current().layer->StopShowTweens();
}

bool CMessageLayers::IsPageClearFinished() {
    return Current().layer->IsClearDone();
}

void CMessageLayers::ShowPrintedText(bool skipping) {
    CMessageLayerState& state = Current();
    // When skipping, an empty list shows the text with no tween.
    state.layer->ShowText(skipping ? CTextLayer::CTweenList() : state.inTweens, true);
}

void CMessageLayers::HideWindow() {
    CMessageLayerState& state = Current();
    // Running tweens are stopped before the hide tweens start. Links are disabled while the window
    // is hidden and enabled again by ShowWindow.
    state.layer->StopAndInvalidate();
    state.layer->ShowText(state.hideTweens, false);
    state.layer->DisableLinks();
}

void CMessageLayers::ShowWindow() {
    CMessageLayerState& state = Current();
    state.layer->StopAndInvalidate();
    state.layer->ShowText(state.showTweens, false);
    state.layer->EnableLinks();
}

void CMessageLayers::ShowAutoModeIndicator(bool show) {
    const CIconInfo& icon = Current().icon;
    // Does nothing when the icon is off, has no layer name, or there is no layer tree.
    if (!icon.enabled || icon.layer.empty() || !m_stage.GetRoot())
        return;
    if (const auto node = m_stage.GetRoot()->GetChild(icon.layer))
        node->SetVisible(show);
}

bool CMessageLayers::NextBlockIsPageEnd() const {
    const CScriptBlock* next = m_context.machine.NextBlock();
    // The page-wait glyph is used only when the next block is rp.
    return next && next->Name() == "rp";
}

void CMessageLayers::ShowClickWaitGlyph(bool show) {
    const auto& root = m_stage.GetRoot();
    if (!show) {
        // With no glyph shown there is nothing to put back.
        if (m_glyph.name.empty())
            return;
        // A homing glyph was detached from the tree and attached to the text layer. It goes back
        // under its name unless another node now holds that name.
        if (m_glyph.homing) {
            if (const auto layer = m_glyph.layer.lock())
                layer->SetGlyph(nullptr);
            if (root && !root->GetChild(m_glyph.name))
                root->SetChild(m_glyph.name, m_glyph.node);
        }
        // Back in the tree the glyph stands at its offset from the screen's corner: it stays hidden there.
        m_glyph.node->SetVisible(false);
        // Clears the record, so the next show may pick a glyph again.
        m_glyph = CShownGlyph();
        return;
    }
    // A glyph that is already shown is not replaced, and nothing is shown without a layer tree.
    if (!m_glyph.name.empty() || !root)
        return;
    CMessageLayerState& state = Current();
    const CGlyphInfo& info = state.glyph;
    std::string name;
    TPoint<int> offset{0, 0};
    // The page glyph wins when the next block ends the page; otherwise the click glyph is used,
    // and with neither enabled and named nothing is shown.
    if (info.pageEnabled && !info.pageLayer.empty() && NextBlockIsPageEnd()) {
        name = info.pageLayer;
        offset = info.pageOffset;
    } else if (info.clickEnabled && !info.clickLayer.empty()) {
        name = info.clickLayer;
        offset = info.clickOffset;
    } else {
        return;
    }
    const std::shared_ptr<CLayerSet> node = root->GetChild(name);
    if (!node)
        return;
    m_glyph.name = name;
    m_glyph.homing = info.homing;
    m_glyph.node = node;
    m_glyph.layer = state.layer;
    // The node is placed at 0,0 so that SetGlyph moves it to the end of the text, and the offset
    // is then added. If the text ends at (120, 40) and the offset is (4, -2), the glyph stands at
    // (124, 38).
    if (info.homing) {
        root->DetachChild(name);
        node->SetLeft(0);
        node->SetTop(0);
        node->SetVisible(true);
        // Attaching places the glyph at the end of the text; the offset is taken from there.
        state.layer->SetGlyph(node);
        node->SetLeft(node->GetLeft() + static_cast<float>(offset.x));
        node->SetTop(node->GetTop() + static_cast<float>(offset.y));
    } else {
        // A glyph that does not home stays at its own place in the tree and is only made visible.
        node->SetVisible(true);
    }
}

} // namespace velmora
