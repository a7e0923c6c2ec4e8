// The tags that make the script machine wait or request work at its next poll: wait and exec.
#include "script/WaitTags.h"

#include "script/TagParams.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"

#include <algorithm>

namespace velmora {

namespace {

// Example: now 5000 and -20 ms gives 5000; now 0 and 0 ms gives 1, not 0.
std::uint32_t DeadlineAfter(std::uint32_t now, std::int32_t milliseconds) {
    // A negative time is a wait of none; 0 means "no deadline", so the earliest deadline is 1.
    const std::uint32_t deadline = now + static_cast<std::uint32_t>(std::max(0, milliseconds));
    return std::max<std::uint32_t>(deadline, 1);
}

} // namespace

void RunWaitTag(CVelmora& engine, const CScriptBlock& block) {
    // input 2 skips the wait entirely while skipping, input 1 waits in click wait, and any other
    // value waits in the engine's own wait.
    const std::int32_t input = ParamInt(block, "input");
    if (input == 2 && engine.IsSkipping())
        return;
    CCaret& caret = engine.Caret();
    if (const std::string* channel = block.FindParam("se")) {
        ISoundService* sound = engine.Sound();
        if (!sound) {
            engine.Error(1, block, "サウンド機能がないため、待機できません。");
            return;
        }
        // An unknown channel ends the tag without waiting and without an error.
        if (!sound->HasChannel(*channel))
            return;
        if (block.HasParam("time")) {
            const std::uint32_t end = sound->ChannelEndTime(*channel);
            // With `time`, the deadline counts from the channel's end time; an end time of 0 ends
            // the tag without waiting.
            if (end == 0)
                return;
            caret.m_timed = true;
            caret.m_deadline = DeadlineAfter(end, ParamInt(block, "time"));
        } else {
            // Without `time` the wait follows the channel's current handle.
            caret.m_waitSound = true;
            caret.m_soundChannel = *channel;
            caret.m_soundHandle = sound->ChannelHandle(*channel);
        }
    } else if (const std::string* video = block.FindParam("video")) {
        if (!engine.Display()) {
            engine.Error(1, block, "動画機能がないため、待機できません。");
            return;
        }
        caret.m_waitVideo = true;
        caret.m_videoLayer = *video;
    } else {
        // scenario 1 waits for text and scenario 2 for a page clear; any other value is a timed
        // wait from now.
        const std::int32_t scenario = ParamInt(block, "scenario");
        if ((scenario == 1 || scenario == 2) && !engine.Messages()) {
            engine.Error(1, block, "メッセージレイヤーがないため、待機できません。");
            return;
        }
        if (scenario == 1) {
            caret.m_waitText = true;
        } else if (scenario == 2) {
            caret.m_waitPageClear = true;
        } else {
            caret.m_timed = true;
            caret.m_deadline = DeadlineAfter(engine.Now(), ParamInt(block, "time"));
        }
    }
    if (input == 1)
        engine.SetStatus(kStatusClickWait);
    else
        engine.EnterWait(kStatusOwnWait);
}

void RunExecTag(CVelmora& engine, const CScriptBlock& block) {
    const std::string& command = ParamText(block, "command");
    const std::string* mode = block.FindParam("mode");
    if (command == "automode") {
        // A missing mode turns auto mode on, and auto mode and skip are both forced past the
        // allowed checks.
        engine.SetAutoMode(!mode || *mode != "0", true);
        return;
    }
    if (command == "skip") {
        // Without a mode, command skip toggles.
        engine.SetCommandSkip(mode ? *mode != "0" : !engine.SwitchState().commandSkip, true);
        return;
    }
    if (command == "rclick") {
        engine.Request(CVelmora::kRequestRightClick);
    } else if (command == "hide") {
        engine.Request(CVelmora::kRequestHide);
    } else if (command == "backlog") {
        engine.Request(CVelmora::kRequestBacklog);
    } else if (command == "fullscreen" || command == "minimize") {
        if (IEngineHost* host = engine.Host())
            command == "fullscreen" ? host->ToggleFullScreen() : host->ToggleMinimize();
        else
            engine.Error(1, block, "ウィンドウがないため、実行できません。");
    }
    // Any other command, even an unknown one, ends in an own wait with a deadline of now, so the
    // machine waits until its next poll.
    engine.EnterWait(kStatusOwnWait);
    engine.Caret().m_timed = true;
    engine.Caret().m_deadline = DeadlineAfter(engine.Now(), 0);
}

void RegisterWaitTags(CVelmora& engine) {
    // The lambdas hold the engine by reference, so the engine must outlive its tag table; the bool
    // argument is ignored.
    engine.Tags().Add("wait", {"input", "se", "time", "video", "scenario"},
                      [&engine](const CScriptBlock& block, bool) { RunWaitTag(engine, block); });
    engine.Tags().Add("exec", {"command", "mode"},
                      [&engine](const CScriptBlock& block, bool) { RunExecTag(engine, block); });
}

} // namespace velmora
