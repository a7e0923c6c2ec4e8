// The text and page tags: print, rt, rp, @, scein, sceout, ruby and /ruby.
#include "script/IEngineModes.h"
#include "script/IScriptMachine.h"
#include "script/IScriptReport.h"
#include "script/Status.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"

namespace velmora {

namespace {

constexpr const char* kTooWide = "このシナリオブロックは単体で一行に収まらないため無視されます。(%s)";
constexpr const char* kOverflow = "メッセージレイヤーがあふれました。(%s)";

// Overflow: the page waits for a click, is cleared, and `next` continues on the new page.
void QueueNewPage(CMessageLayers& messages, const CScriptBlock& block, CScriptBlock next) {
    const CTagContext& context = messages.Context();
    // s.overflowed is set to 1 here and never cleared here, so scripts can test whether an
    // overflow happened.
    context.variables.SetInteger("s.overflowed", 1);
    // These are queued in order: @ shows the full page and waits for a click, rp ends and clears
    // it, then `next` continues on the new page.
    context.machine.Queue(CScriptBlock("@", {}, block.Line()));
    context.machine.Queue(CScriptBlock("rp", {}, block.Line()));
    context.machine.Queue(std::move(next));
}

void Print(CMessageLayers& messages, const CScriptBlock& block, bool restoring) {
    const CTagContext& context = messages.Context();
    const std::string& data = ParamText(block, kPrintData);
    CRubyCapture& ruby = messages.Ruby();
    // Inside an open ruby span, text only adds to the base and is drawn by /ruby as one unit. The
    // block is still recorded so the page can be rebuilt.
    if (ruby.open) {
        ruby.base += data;
        messages.Record(block, restoring);
        return;
    }
    // While debug skipping, text outside a ruby span is neither drawn nor recorded.
    if (context.modes.IsDebugSkipping())
        return;
    std::string_view rest;
    // rest receives the part of data that was not placed on the page.
    const int result = messages.Current().layer->PrintText(data, &rest);
    if (result == CTextLayer::kUnitTooWide || result == CTextLayer::kPageFull) {
        const std::string restText(rest);
        context.report.Error(2, block, result == CTextLayer::kUnitTooWide ? kTooWide : kOverflow, restText.c_str());
        // Only the part that reached the page belongs to it.
        CScriptBlock printed(block);
        // The placed part is data less the rest. With data "abcdef" and rest "def", the block is
        // recorded as "abc" and `next` carries "def".
        printed.SetParam(kPrintData, data.substr(0, data.size() - rest.size()));
        messages.Record(printed, restoring);
        // For a too-wide unit the rest is only reported and then dropped. Only a full page queues
        // the rest for the next page.
        if (result == CTextLayer::kPageFull) {
            CScriptBlock next(block);
            next.SetParam(kPrintData, restText);
            QueueNewPage(messages, block, std::move(next));
        }
        return;
    }
    messages.Record(block, restoring);
}

void EndRuby(CMessageLayers& messages, const CScriptBlock& block, bool restoring) {
    const CTagContext& context = messages.Context();
    CRubyCapture& ruby = messages.Ruby();
    // A /ruby without an open span reports at level 1 and records nothing.
    if (!ruby.open) {
        context.report.Error(1, block, "対になるrubyタグが見つかりません。");
        return;
    }
    // The collected base and the ruby text are placed together as one unit.
    const int result = messages.Current().layer->AddUnit(ruby.base, ruby.ruby);
    if (result == CTextLayer::kUnitTooWide) {
        // A unit too wide for a line is reported but not recorded, and the span is closed below,
        // which discards it.
        context.report.Error(2, block, kTooWide, ruby.base.c_str());
    } else if (result == CTextLayer::kPageFull) {
        // The span stays open: the same /ruby places the whole unit on the next page.
        context.report.Error(2, block, kOverflow, ruby.base.c_str());
        QueueNewPage(messages, block, block);
        // The return skips the reset at the end, keeping base and ruby text for the queued retry.
        return;
    } else {
        messages.Record(block, restoring);
    }
    // The capture is reset only after the unit was placed or dropped.
    ruby = CRubyCapture();
}

void EndPage(CMessageLayers& messages, const CScriptBlock& block, bool restoring) {
    const CTagContext& context = messages.Context();
    CMessageLayerState& state = messages.Current();
    // When restoring, the page is not ended or committed again; it is only cleared.
    if (!restoring) {
        // The finished page goes to the backlog when `backlog` (default: the write-backlog mode) is on.
        const CMessagePageRecorder::CPage page = messages.EndPage();
        // The layout settings in force now become the start settings of the next page.
        state.pageStartLayout = state.layout;
        // An explicit backlog flag decides; without it the write-backlog mode does. For example,
        // rp alone with that mode on commits the page.
        if (block.HasParam("backlog") ? ParamFlag(block, "backlog") : messages.WriteBacklog())
            messages.CommitPage(messages.CurrentName(), page);
    }
    // While skipping, the page is cleared at once; otherwise it is cleared through the layer's
    // outgoing tweens.
    if (context.modes.IsSkipping())
        state.layer->ClearPageNow();
    else
        state.layer->ClearPage(state.outTweens);
}

void ShowScene(CMessageLayers& messages, const CScriptBlock& block, bool restoring, bool show) {
    CMessageLayerState& state = messages.Current();
    // Stops the layer's current animation before the show or hide tweens start.
    state.layer->StopAndInvalidate();
    state.layer->ShowText(show ? state.showTweens : state.hideTweens, false);
    messages.Record(block, restoring);
}

} // namespace

void RegisterMessageTextTags(CMessageLayers& messages) {
    const CTagContext& context = messages.Context();
    CMessageLayers* m = &messages;
    context.tags.Add(std::string(kPrintTag), {"data"},
                     [m](const CScriptBlock& block, bool restoring) { Print(*m, block, restoring); });
    context.tags.Add("rt", {"omitblankline"}, [m](const CScriptBlock& block, bool restoring) {
        m->Current().layer->NewLine(ParamFlag(block, "omitblankline"));
        m->Record(block, restoring);
    });
    context.tags.Add("rp", {"backlog"},
                     [m](const CScriptBlock& block, bool restoring) { EndPage(*m, block, restoring); });
    // @ is not recorded, so a rebuilt page replays no click waits.
    context.tags.Add("@", {}, [m](const CScriptBlock&, bool) {
        const CTagContext& context = m->Context();
        CMessageLayerState& state = m->Current();
        // While skipping the text appears at once.
        state.layer->ShowText(context.modes.IsSkipping() ? CTextLayer::CTweenList() : state.inTweens, true);
        context.machine.SetStatus(kStatusClickWait);
    });
    context.tags.Add("scein", {},
                     [m](const CScriptBlock& block, bool restoring) { ShowScene(*m, block, restoring, true); });
    context.tags.Add("sceout", {},
                     [m](const CScriptBlock& block, bool restoring) { ShowScene(*m, block, restoring, false); });
    context.tags.Add("ruby", {"text"}, [m](const CScriptBlock& block, bool restoring) {
        CRubyCapture& ruby = m->Ruby();
        // A ruby tag inside an open span reports at level 1 and leaves the open span as it is.
        if (ruby.open) {
            m->Context().report.Error(1, block, "rubyタグは二重にできません。");
            return;
        }
        ruby.open = true;
        // The base is emptied here and filled by print blocks until /ruby.
        ruby.base.clear();
        ruby.ruby = ParamText(block, "text");
        m->Record(block, restoring);
    });
    context.tags.Add("/ruby", {}, [m](const CScriptBlock& block, bool restoring) { EndRuby(*m, block, restoring); });
}

} // namespace velmora
