// Tags that reach the host and the engine's settings: wait, exec, rclick, avoid, reset, debug, debugprint,
// debugreload, caption, openbrowser, calllua, callnative, file.
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/TextConvert.h"
#include "script/FileTag.h"
#include "script/NativeLibraries.h"
#include "script/TagParams.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "script/WaitTags.h"

namespace velmora {

namespace {

constexpr const char* kReloadMessage =
    "読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\n"
    "スクリプトを編集した場合は、\n実行位置がずれることによって、\n"
    "異常な動作になることがあります。";

void RunReset(CVelmora& engine, const CScriptBlock& block) {
    if (ISaveService* saves = engine.Saves())
        saves->Save(std::string(), false, true);
    if (engine.Reset())
        engine.Error(1, block, "起動スクリプトが見つかりません。");
    engine.Variables().ClearGameVariables();
    if (IDisplayService* display = engine.Display()) {
        display->StartResetTransition(1000);
        engine.EnterWait(kStatusEffectWait);
    }
}

void RunDebug(CVelmora& engine, const CScriptBlock& block) {
    CEngineLog& log = engine.EngineLog();
    if (block.HasParam("mode")) {
        log.SetMode(ParamInt(block, "mode"));
        if (log.Mode() == CEngineLog::kModeLink)
            engine.Error(1, block, "デバッガとの接続機能がないため、ログは送られません。");
    }
    if (block.HasParam("level"))
        log.SetLevel(ParamInt(block, "level"));
    if (block.HasParam("server")) {
        const std::int32_t port = ParamInt(block, "server");
        if (port >= 1024 && port <= 49151)
            engine.Error(1, block, "デバッグサーバー機能がないため、起動できません。");
    }
}

void RunCallNative(CVelmora& engine, const CScriptBlock& block) {
    const std::string result = CNativeLibraries::Instance().Call(ParamText(block, "module"), ParamText(block, "method"),
                                                                 ParamText(block, "param"));
    engine.Variables().SetString(ParamText(block, "result"), result);
}

} // namespace

void RegisterSystemTags(CVelmora& engine) {
    engine.Register("wait", [&engine](const CScriptBlock& block, bool) { RunWaitTag(engine, block); });
    engine.Register("exec", [&engine](const CScriptBlock& block, bool) { RunExecTag(engine, block); });
    engine.Register("rclick", [&engine](const CScriptBlock& block, bool) {
        engine.Switches().rclickAllowed = ParamSwitch(block, "allow");
        if (const std::string* file = block.FindParam("file"))
            engine.Switches().rclickFile = *file;
    });
    engine.Register("avoid", [&engine](const CScriptBlock& block, bool) {
        engine.Switches().avoidFile = ParamText(block, "file");
        engine.Switches().avoidWindowButton = ParamInt(block, "windowbutton");
    });
    engine.Register("reset", [&engine](const CScriptBlock& block, bool) { RunReset(engine, block); });
    engine.Register("debug", [&engine](const CScriptBlock& block, bool) { RunDebug(engine, block); });
    engine.Register("debugprint", [&engine](const CScriptBlock& block, bool) {
        engine.Log(ParamInt(block, "level"), "%s(%d): %s", engine.Caret().m_script.c_str(), block.Line(),
                   ParamText(block, "data").c_str());
    });
    engine.Register("debugreload", [&engine](const CScriptBlock& block, bool) {
        engine.ReloadScripts();
        if (ParamText(block, "dialog") != "0" && engine.Host())
            engine.Host()->ShowMessage(kReloadMessage, "デバッグ");
    });
    engine.Register("caption", [&engine](const CScriptBlock& block, bool) {
        if (IEngineHost* host = engine.Host())
            host->SetCaption(ToUtf8(ParamText(block, "data"), GetProcessCharCode()));
        else
            engine.Error(1, block, "ウィンドウがないため、実行できません。");
    });
    engine.Register("openbrowser", [&engine](const CScriptBlock& block, bool) {
        IEngineHost* host = engine.Host();
        if (!host || host->OpenUrl(ToUtf8(ParamText(block, "url"), GetProcessCharCode())))
            engine.Error(1, block, "ブラウザを開けませんでした。");
    });
    engine.Register("calllua", [&engine](const CScriptBlock& block, bool) {
        std::string error;
        if (!engine.Lua())
            engine.Error(1, block, "%s", "Lua が利用できません。");
        else if (engine.Lua()->CallFunction(ParamText(block, "function"), block, error))
            engine.Error(1, block, "%s", error.c_str());
    });
    engine.Register("callnative", [&engine](const CScriptBlock& block, bool) { RunCallNative(engine, block); });
    engine.Register("file", [&engine](const CScriptBlock& block, bool) { RunFileTag(engine, block); });
}

} // namespace velmora
