// Tags that reach the host and the engine's settings (rclick, avoid, reset, debug, debugprint, debugreload,
// caption, openbrowser, calllua, callnative), and the registration of every tag of the engine core.
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/TextConvert.h"
#include "script/NativeLibraries.h"
#include "script/TagParams.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"

namespace velmora {

namespace {

// Reset runs in a fixed order: the save first, then the engine reset, then clearing the game
// variables, and finally the display transition.
void RunReset(CVelmora& engine, const CScriptBlock& block) {
    if (ISaveService* saves = engine.Saves())
        saves->Save(std::string(), false, true);
    // A true return from Reset counts as failure and is reported at level 1, but the variables are
    // still cleared and the transition still runs.
    if (engine.Reset())
        engine.Error(1, block, "起動スクリプトが見つかりません。");
    engine.Variables().ClearGameVariables();
    if (IDisplayService* display = engine.Display()) {
        // The wait is entered only when a display exists, so without one the script goes straight
        // on to the next block.
        display->StartResetTransition(1000);
        engine.EnterWait(kStatusEffectWait);
    }
}

void RunDebug(CVelmora& engine, const CScriptBlock& block) {
    CEngineLog& log = engine.EngineLog();
    // The mode is applied before anything else, so the link checks below already see the new mode.
    if (block.HasParam("mode")) {
        log.SetMode(ParamInt(block, "mode"));
        if (log.Mode() == CEngineLog::kModeLink && !engine.Net())
            engine.Error(1, block, "デバッガとの接続機能がないため、ログは送られません。");
    }
    if (block.HasParam("level"))
        log.SetLevel(ParamInt(block, "level"));
    // This runs on every debug tag while the mode is link, even one that gives no mode parameter,
    // whenever a network service exists.
    if (log.Mode() == CEngineLog::kModeLink && engine.Net())
        engine.Net()->OpenDebuggerLink();
    if (block.HasParam("server")) {
        const std::int32_t port = ParamInt(block, "server");
        // Ports outside 1024 to 49151 inclusive are ignored without a warning; for example
        // server=80 does nothing and server=8080 starts the server. The upper bound also makes the
        // uint16 cast lossless.
        if (port >= 1024 && port <= 49151) {
            if (INetService* net = engine.Net())
                net->StartDebugServer(static_cast<std::uint16_t>(port), ParamText(block, "server_root"));
            else
                engine.Error(1, block, "デバッグサーバー機能がないため、起動できません。");
        }
    }
}

void RunCallNative(CVelmora& engine, const CScriptBlock& block) {
    const std::string result = CNativeLibraries::Instance().Call(ParamText(block, "module"), ParamText(block, "method"),
                                                                 ParamText(block, "param"));
    // An absent result parameter reads as the empty string, and that becomes the variable name
    // written to.
    engine.Variables().SetString(ParamText(block, "result"), result);
}

} // namespace

void RegisterSystemTags(CVelmora& engine) {
    engine.Tags().Add("rclick", {"allow", "file"}, [&engine](const CScriptBlock& block, bool) {
        // ParamSwitch reads an absent allow as true, so only allow=0 turns right click off.
        engine.AllowRightClick(ParamSwitch(block, "allow"));
        if (const std::string* file = block.FindParam("file"))
            engine.SetRightClickFile(*file);
    });
    engine.Tags().Add("avoid", {"file", "windowbutton"}, [&engine](const CScriptBlock& block, bool) {
        // An absent windowbutton reads as 0.
        engine.SetAvoidScreen(ParamText(block, "file"), ParamInt(block, "windowbutton"));
    });
    engine.Tags().Add("reset", {}, [&engine](const CScriptBlock& block, bool) { RunReset(engine, block); });
    engine.Tags().Add("debug", {"mode", "level", "server", "server_root"},
                      [&engine](const CScriptBlock& block, bool) { RunDebug(engine, block); });
    engine.Tags().Add("debugprint", {"level", "data"}, [&engine](const CScriptBlock& block, bool) {
        engine.Log(ParamInt(block, "level"), "%s(%d): %s", engine.Caret().m_script.c_str(), block.Line(),
                   ParamText(block, "data").c_str());
    });
    engine.Tags().Add("debugreload", {"dialog"}, [&engine](const CScriptBlock& block, bool) {
        engine.ReloadScripts();
        // Only dialog=0 suppresses the message; leaving dialog out still shows it.
        if (ParamText(block, "dialog") != "0" && engine.Host())
            engine.Host()->ShowMessage(CVelmora::kReloadMessage, "デバッグ");
    });
    engine.Tags().Add("caption", {"data"}, [&engine](const CScriptBlock& block, bool) {
        if (IEngineHost* host = engine.Host())
            host->SetCaption(ToUtf8(ParamText(block, "data"), GetProcessCharCode()));
        else
            engine.Error(1, block, "ウィンドウがないため、実行できません。");
    });
    engine.Tags().Add("openbrowser", {"url"}, [&engine](const CScriptBlock& block, bool) {
        IEngineHost* host = engine.Host();
        // A missing host and a true return from OpenUrl both count as failure.
        if (!host || host->OpenUrl(ToUtf8(ParamText(block, "url"), GetProcessCharCode())))
            engine.Error(1, block, "ブラウザを開けませんでした。");
    });
    // The whole block goes to the Lua function, so the tag accepts any parameter names.
    engine.Tags().Add("calllua", CTagParameters::Any(), [&engine](const CScriptBlock& block, bool) {
        std::string error;
        if (!engine.Lua())
            engine.Error(1, block, "%s", "Lua が利用できません。");
        else if (engine.Lua()->CallFunction(ParamText(block, "function"), block, error))
            engine.Error(1, block, "%s", error.c_str());
    });
    engine.Tags().Add("callnative", {"module", "method", "param", "result"},
                      [&engine](const CScriptBlock& block, bool) { RunCallNative(engine, block); });
}

void RegisterEngineTags(CVelmora& engine) {
    // Registering a name again replaces its handler, so if two groups used the same name, the
    // group registered later would win.
    RegisterFlowTags(engine);
    RegisterSystemTags(engine);
    RegisterWaitTags(engine);
    RegisterFileTag(engine);
    RegisterVarTag(engine);
}

} // namespace velmora
