// CMessageLayers: the engine's message layers and the state of the message tags (current layer, chgmsg stack,
// default font, per-layer fonts, tween lists, glyphs and indicators, ruby capture, page recorder), and the message
// service through which the engine core shows text, waits for it and shows the click-wait glyph.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/EngineServices.h"
#include "script/TagContext.h"
#include "text/MessageLayerState.h"
#include "text/MessagePageRecorder.h"

namespace velmora {

class CScriptBlock;
class CStage;
class CTweenManager;
class CLayerSet;

class CMessageLayers : public IMessageService {
public:
    // Creates the default message layer (empty name); `Register` adds the tags and var operations to the context's
    // registry. Stage, tweens and the context's services must outlive this object.
    CMessageLayers(const CTagContext& context, CStage& stage, CTweenManager& tweens);
    ~CMessageLayers() override;
    CMessageLayers(const CMessageLayers&) = delete;
    CMessageLayers& operator=(const CMessageLayers&) = delete;

    void Register();

    // IMessageService.
    void ShowClickWaitGlyph(bool show) override;
    bool IsTextShown() override;
    void CompleteText() override;
    bool IsPageClearFinished() override;
    void ShowPrintedText(bool skipping) override;
    void ShowAutoModeIndicator(bool show) override;
    void HideWindow() override;
    void ShowWindow() override;
    void Reset() override;
    void Update() override {}

    const CTagContext& Context() const { return m_context; }
    const std::string& CurrentName() const { return m_current; }
    // The current message layer's state; it always exists.
    CMessageLayerState& Current() { return m_layers.at(m_current); }
    CMessageLayerState* Find(const std::string& name);
    // Every message layer by name.
    const std::map<std::string, CMessageLayerState>& Layers() const { return m_layers; }
    // Makes the layer current, creating it when new. `layered`: null leaves its tree state, else "0" takes it out
    // of the layer tree and anything else puts it in.
    void Select(const std::string& name, const std::string* layered);
    std::vector<std::string>& ChgmsgStack() { return m_chgmsgStack; }
    CFontProperty& DefaultFont() { return m_defaultFont; }
    // Every parameter the fontdefault tags gave since the reset, the later ones overriding: one block that, run
    // again, makes the same default font.
    CScriptBlock& DefaultFontBlock() { return m_defaultFontBlock; }
    CRubyCapture& Ruby() { return m_ruby; }
    bool& WriteBacklog() { return m_writeBacklog; }
    CMessagePageRecorder& Recorder() { return m_recorder; }
    // Where a finished page goes when it is written to the backlog; pages are dropped until one is set.
    using CPageCommit = std::function<void(const std::string& layer, const CMessagePageRecorder::CPage& page)>;
    void SetPageCommit(CPageCommit commit) { m_pageCommit = std::move(commit); }
    void CommitPage(const std::string& layer, const CMessagePageRecorder::CPage& page) {
        if (m_pageCommit)
            m_pageCommit(layer, page);
    }
    // Appends the block to the current layer's page in progress, unless recorded blocks are being replayed.
    void Record(const CScriptBlock& block, bool restoring);
    // Blocks other tags keep for a layer's page (the voice tags): each goes into the page before the next block the
    // layer records, or before the page ends, in the order they were kept.
    using CPendingBlocks = std::function<std::vector<CScriptBlock>(const std::string& layer)>;
    void SetPendingBlocks(CPendingBlocks pending) { m_pendingBlocks = std::move(pending); }
    // Ends the current layer's page and returns it, with the blocks still pending for it.
    CMessagePageRecorder::CPage EndPage();
    // The scetween types of the backlog's four scroll lists; a list is asked for by its index here.
    static constexpr std::string_view kBacklogTweenTypes[] = {"backlog_down_in", "backlog_down_out", "backlog_up_in",
                                                              "backlog_up_out"};
    // Where the backlog's scroll lists are kept (they go with its pages); without it, here.
    using CBacklogTweens = std::function<CTextLayer::CTweenList*(int which)>;
    void SetBacklogTweens(CBacklogTweens lists) { m_backlogTweenLists = std::move(lists); }
    // The tween list a scetween type names ("in", "out", "show", "hide" of the current layer, or one of the
    // backlog's four scroll lists); null for an unknown type.
    CTextLayer::CTweenList* TweenList(const std::string& type);
    // The name of the layer tree node the glyph of the current wait is (empty when none is shown).
    const std::string& ShownGlyph() const { return m_glyph.name; }

private:
    struct CShownGlyph {
        std::string name;
        bool homing = false;
        std::shared_ptr<CLayerSet> node;
        std::weak_ptr<CLinkableTextLayer> layer;
    };

    CMessageLayerState& Create(const std::string& name);
    void PutInTree(const std::string& name, CMessageLayerState& state, bool inTree);
    void SetCurrentName(const std::string& name);
    void RecordPending(const std::string& layer);
    bool NextBlockIsPageEnd() const;

    CTagContext m_context;
    CStage& m_stage;
    CTweenManager& m_tweens;
    std::map<std::string, CMessageLayerState> m_layers;
    std::string m_current;
    std::vector<std::string> m_chgmsgStack;
    CFontProperty m_defaultFont;
    CScriptBlock m_defaultFontBlock;
    CRubyCapture m_ruby;
    bool m_writeBacklog = true;
    CMessagePageRecorder m_recorder;
    std::map<std::string, CTextLayer::CTweenList> m_backlogTweens;
    CShownGlyph m_glyph;
    CPageCommit m_pageCommit;
    CPendingBlocks m_pendingBlocks;
    CBacklogTweens m_backlogTweenLists;
};

} // namespace velmora
