// The save manager put together with the running engine.
#include "app/EngineSaves.h"

#include "app/EngineDisplay.h"
#include "app/EngineInput.h"
#include "display/LayerTags.h"
#include "display/VelmoraLayer.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/Serializer.h"
#include "file/TextConvert.h"
#include "lua/Lua.h"
#include "save/GameRecord.h"
#include "save/MessageLayerRecord.h"
#include "save/SaveFolder.h"
#include "save/SaveTags.h"
#include "script/TagContext.h"
#include "script/Velmora.h"
#include "sound/SoundService.h"
#include "text/MessageLayers.h"

namespace velmora {

namespace {

ELuaEvent LuaEventOf(ESaveHandler handler) {
    switch (handler) {
    case ESaveHandler::kOnSave:
        return ELuaEvent::Save;
    case ESaveHandler::kOnLoad:
        return ELuaEvent::Load;
    case ESaveHandler::kOnDebugSkipOut:
        break;
    }
    return ELuaEvent::DebugSkipOut;
}

// The save folder: the settled save directory, or the user's data folder when that one cannot be written.
std::string SaveFolderOf(ISaveLog& log) {
    CDynamicVariables& settings = CDynamicVariables::Instance();
    const int charCode = GetProcessCharCode();
    const std::string settled = ToUtf8(settings.GetString("SaveDataPath"), charCode);
    const std::string folder = ChooseSaveFolder(settled, ToUtf8(settings.GetString("GameDataPath"), charCode), log);
    if (folder != settled)
        settings.SetString("SaveDataPath", FromUtf8(folder, charCode));
    return folder;
}

} // namespace

CEngineSaves::CEngineSaves(CVelmora& engine, CMessageLayers& messages, CEngineDisplay& display, CEngineInput& input,
                           CSoundService& sound)
    : m_engine(engine), m_messages(messages), m_display(display), m_input(input), m_sound(sound),
      m_data(std::make_unique<CSaveData>(*this, *this)) {
    m_backlogTags = std::make_unique<CBackLogTags>(
        messages, [this]() -> CBackLog& { return *m_backlog; },
        [&engine](bool allowed) { engine.AllowBacklog(allowed); });
    CBackLogTags* tags = m_backlogTags.get();
    m_messages.SetPageCommit(
        [tags](const std::string& layer, const CMessagePageRecorder::CPage& page) { tags->Commit(layer, page); });
    // An engine put together without a settled save directory (a tool, a test) keeps no global data: it would
    // land wherever the process happens to run and carry one run's state into the next.
    if (CDynamicVariables::Instance().GetString("SaveDataPath").empty())
        return;
    m_data->SetFolder(SaveFolderOf(*this));
    m_engine.SetSaves(m_data.get());
}

CEngineSaves::~CEngineSaves() {
    m_messages.SetPageCommit(nullptr);
    if (m_engine.Saves() == m_data.get())
        m_engine.SetSaves(nullptr);
}

void CEngineSaves::Register(const CTagContext& context) {
    CVelmora& engine = m_engine;
    CSaveData& data = *m_data;
    context.tags.Add("save", {"file"}, [&data](const CScriptBlock& block, bool) { RunSaveTag(data, block); });
    context.tags.Add(
        "load", {"file", "type", "time", "rule", "vague", "input"}, [&data, &engine](const CScriptBlock& block, bool) {
            if (!RunLoadTag(data, block))
                return;
            // The loaded screen comes in with the transition the block describes, or at once: the
            // picture of the game that loaded must not stay until the loaded game's next flip.
            CScriptBlock::CParams params = block.Params();
            params.erase("file");
            const char* tag = block.HasParam("type") ? "trans" : "flip";
            engine.Execute(
                CScriptBlock(tag, block.HasParam("type") ? std::move(params) : CScriptBlock::CParams(), block.Line()),
                false);
        });
    context.tags.Add("autosave", {"allow"}, [&engine](const CScriptBlock& block, bool) {
        engine.SetAutosaveMode(AutosaveModeOf(block, engine.SwitchState().autosaveMode));
    });
    m_backlogTags->Register(context);
}

void CEngineSaves::Log(int level, std::string_view text) {
    m_engine.LogText(level, text);
}

CVelmoraVariables& CEngineSaves::Variables() {
    return m_engine.Variables();
}

CAlreadyReadTable& CEngineSaves::ReadTable() {
    return m_engine.ReadTable();
}

std::shared_ptr<const CParsedScript> CEngineSaves::FindLoadedScript(const std::string& name) {
    return m_engine.Scripts().Find(name);
}

std::shared_ptr<const CParsedScript> CEngineSaves::LoadScript(const std::string& name) {
    if (const auto found = m_engine.Scripts().Find(name))
        return found;
    if (m_engine.LoadScript(name))
        return nullptr;
    return m_engine.Scripts().Find(name);
}

bool CEngineSaves::CallLuaHandler(ESaveHandler handler, const std::string& file, std::string&, std::string&) {
    // The Lua host reports a failing handler and clears it itself.
    if (m_lua)
        m_lua->RunEventHandler(LuaEventOf(handler), file);
    return false;
}

void CEngineSaves::ClearLuaHandler(ESaveHandler handler) {
    if (m_lua)
        m_lua->EventHandlers()[LuaEventOf(handler)].clear();
}

void CEngineSaves::CaptureGame(CGameRecord& outRecord) {
    CEngineSaveState state = m_engine.CaptureSaveState();
    const CEngineSwitches& s = state.switches;
    CGameRecord& r = outRecord;
    r.autoMode = s.autoMode;
    r.autoModeAllowed = s.autoModeAllowed;
    r.commandSkip = s.commandSkip;
    r.controlSkip = s.controlSkip;
    r.skipUnread = s.skipUnreadAllowed;
    r.addedMacros = state.macroFiles;
    r.alreadyReadTracking = s.alreadyReadTracking;
    r.caret = state.caret;
    // The block at the position goes with it, to find the position again should the script change.
    const auto script = m_engine.Scripts().Find(r.caret.m_script);
    const std::int32_t index = r.caret.m_index;
    r.caret.m_savedBlock = script && index >= 0 && static_cast<std::size_t>(index) < script->m_blocks.size()
                               ? script->m_blocks[static_cast<std::size_t>(index)]
                               : CScriptBlock();
    r.callStack = state.callStack;
    r.rclickAllowed = s.rclickAllowed;
    r.rclickFile = s.rclickFile;
    r.trackedCall = s.insideRclick;
    r.trackedDepth = s.rclickDepth;
    r.autosaveMode = s.autosaveMode;
    r.debugMode = state.debugMode;
    r.debugLevel = state.debugLevel;
    r.autoStopByClick = s.autoStopByClick;
    r.autoStopByStop = s.autoStopByStop;
    r.autoModeChannels = s.autoModeChannels;
    r.skipAllowed = s.skipAllowed;
    r.avoidFile = s.avoidFile;
    r.avoidWindowButton = s.avoidWindowButton;
    r.hideLayers = s.hideLayers;
    r.hidden = state.caret.m_status == kStatusHidden;
    r.backlogAllowed = s.backlogAllowed;
    r.cursorHideDelay = m_input.CursorHideDelay();
    const CBackLogSettings& backlog = m_backlogTags->Settings();
    r.backlogName = backlog.name;
    r.includeFont = backlog.includeFont;
    r.backlogHideLayers = backlog.hideLayers;
    r.backlogIcons = backlog.icons;
    // The save data drops the pages when the save does not ask for them.
    r.backlog = m_backlog;
    r.pushHandlers = state.keyHandlers;
    r.repeatPushHandlers = state.repeatKeyHandlers;
    for (int i = 0; i < CGameRecord::kHandlerCount; ++i)
        r.eventHandlers[static_cast<std::size_t>(i)] = state.eventHandlers[static_cast<std::size_t>(i)];
    r.windowButtonHandler = state.eventHandlers[kEventWindowButton];
    r.dirChgHandler = state.eventHandlers[kEventDirChg];
    if (m_lua) {
        const CLuaEventHandlers& handlers = m_lua->EventHandlers();
        r.luaOnEnterFrame = handlers[ELuaEvent::EnterFrame];
        r.luaOnClickWaitIn = handlers[ELuaEvent::ClickWaitIn];
        r.luaOnClickWaitOut = handlers[ELuaEvent::ClickWaitOut];
        r.luaOnSave = handlers[ELuaEvent::Save];
        r.luaOnLoad = handlers[ELuaEvent::Load];
        r.luaOnDebugSkipOut = handlers[ELuaEvent::DebugSkipOut];
    }
    r.keyConfig = m_input.KeyConfig();
    r.displayTree = m_display.Stage().GetRoot().get();
    r.variables = m_engine.Variables();
    CaptureMessages(r);

    // The blocks the tags keep as they run are the save manager's collections from here on.
    CBlockCollections& blocks = m_data->Blocks();
    blocks.layers = m_display.LayerTags().GetLog();
    blocks.tweens.clear();
    for (CScriptBlock& tween : m_display.LayerTags().RunningTweens()) {
        const std::string* id = tween.FindParam("id");
        std::vector<CScriptBlock>& list = blocks.tweens[id ? *id : std::string()];
        list.push_back(std::move(tween));
    }
    const CSoundSaveState& sound = m_sound.SaveState();
    blocks.bgmPlaying = sound.bgmPlaying;
    blocks.bgm = sound.bgm;
    blocks.effects = sound.effects;
}

void CEngineSaves::CaptureMessages(CGameRecord& outRecord) {
    CaptureMessageLayers(m_messages.Layers(), outRecord);
    outRecord.fontInit = m_messages.DefaultFontBlock();
    CaptureLayoutBlocks(m_messages.Layers(), m_data->Blocks());
    outRecord.messageLayer = m_messages.CurrentName();
    const std::vector<std::string>& stack = m_messages.ChgmsgStack();
    outRecord.messageLayerStack.assign(stack.begin(), stack.end());
    outRecord.writeBacklog = m_messages.WriteBacklog();
    // A page in progress is rebuilt by running its blocks again, from the fonts in force when it began.
    CBlockCollections& blocks = m_data->Blocks();
    blocks.textReplay.clear();
    for (const auto& [name, state] : m_messages.Layers()) {
        const CMessagePageRecorder::CPage* page = m_messages.Recorder().PageInProgress(name);
        if (!page || page->blocks.empty())
            continue;
        blocks.textReplay[name] = page->blocks;
        if (!page->startFonts.empty())
            outRecord.fontStacks[name].assign(page->startFonts.begin(), page->startFonts.end());
    }
    // A message layer that stood in the tree until lydel took it out is no longer shown, though it remains a
    // message layer; made again by a loaded game it would show outside the tree, so it is left out (a later chgmsg
    // makes it afresh).
    const auto& root = m_display.Stage().GetRoot();
    for (const auto& [name, state] : m_messages.Layers())
        if (state.inTree && (!root || !root->GetChild(name)) && name != m_messages.CurrentName())
            ForgetMessageLayer(name, outRecord, blocks);
}

void CEngineSaves::ResetForLoad() {
    m_engine.PrepareLoad();
}

void CEngineSaves::ReadDisplayTree(CSerializer& reader) {
    if (const auto& root = m_display.Stage().GetRoot())
        reader.ReadObject(*root);
}

void CEngineSaves::ApplyGame(CGameRecord& record) {
    CEngineSaveState state;
    CEngineSwitches& s = state.switches;
    const CGameRecord& r = record;
    s.autoMode = r.autoMode;
    s.autoModeAllowed = r.autoModeAllowed;
    s.commandSkip = r.commandSkip;
    s.controlSkip = r.controlSkip;
    s.skipUnreadAllowed = r.skipUnread;
    state.macroFiles = r.addedMacros;
    s.alreadyReadTracking = r.alreadyReadTracking;
    state.caret = r.caret;
    state.caret.m_savedBlock = CScriptBlock();
    state.callStack = r.callStack;
    for (CCaret& caret : state.callStack)
        caret.m_savedBlock = CScriptBlock();
    s.rclickAllowed = r.rclickAllowed;
    s.rclickFile = r.rclickFile;
    s.insideRclick = r.trackedCall;
    s.rclickDepth = r.trackedDepth;
    s.autosaveMode = r.autosaveMode;
    state.debugMode = r.debugMode;
    state.debugLevel = r.debugLevel;
    s.autoStopByClick = r.autoStopByClick;
    s.autoStopByStop = r.autoStopByStop;
    s.autoModeChannels = r.autoModeChannels;
    s.skipAllowed = r.skipAllowed;
    s.avoidFile = r.avoidFile;
    s.avoidWindowButton = r.avoidWindowButton;
    s.hideLayers = r.hideLayers;
    s.backlogAllowed = r.backlogAllowed;
    state.keyHandlers = r.pushHandlers;
    state.repeatKeyHandlers = r.repeatPushHandlers;
    for (int i = 0; i < CGameRecord::kHandlerCount; ++i)
        state.eventHandlers[static_cast<std::size_t>(i)] = r.eventHandlers[static_cast<std::size_t>(i)];
    state.eventHandlers[kEventWindowButton] = r.windowButtonHandler;
    state.eventHandlers[kEventDirChg] = r.dirChgHandler;
    if (m_lua) {
        CLuaEventHandlers& handlers = m_lua->EventHandlers();
        handlers[ELuaEvent::EnterFrame] = r.luaOnEnterFrame;
        handlers[ELuaEvent::ClickWaitIn] = r.luaOnClickWaitIn;
        handlers[ELuaEvent::ClickWaitOut] = r.luaOnClickWaitOut;
        handlers[ELuaEvent::Save] = r.luaOnSave;
        handlers[ELuaEvent::Load] = r.luaOnLoad;
        handlers[ELuaEvent::DebugSkipOut] = r.luaOnDebugSkipOut;
    }
    m_loadedPreviousStatus = r.caret.m_previousStatus;
    m_engine.ApplySaveState(std::move(state));

    std::vector<std::unique_ptr<CVelmoraVariables>> scopes;
    for (const auto& scope : r.variables.Scopes())
        scopes.push_back(std::make_unique<CVelmoraVariables>(*scope));
    m_engine.Variables().RestoreGame(r.variables.CollectGameVariables(), std::move(scopes));
    m_input.KeyConfig() = r.keyConfig;
    if (r.cursorHideDelay > 0)
        m_input.SetCursorAutoHide(r.cursorHideDelay);
    m_loadedHidden = r.hidden;
    // The default font comes back before any message layer is made again.
    if (r.fontInit.Name() == "fontdefault")
        Replay(r.fontInit);
    CBackLogSettings& backlog = m_backlogTags->Settings();
    backlog.name = r.backlogName;
    backlog.includeFont = r.includeFont;
    backlog.hideLayers = r.backlogHideLayers;
    backlog.icons = r.backlogIcons;
    m_backlog = r.backlog ? r.backlog : std::make_shared<CBackLog>();

    std::vector<std::string>& stack = m_messages.ChgmsgStack();
    stack.assign(r.messageLayerStack.begin(), r.messageLayerStack.end());
    m_messages.WriteBacklog() = r.writeBacklog;
    m_loaded = std::make_unique<CGameRecord>();
    m_loaded->fontStacks = r.fontStacks;
    m_loaded->inTweens = r.inTweens;
    m_loaded->outTweens = r.outTweens;
    m_loaded->showTweens = r.showTweens;
    m_loaded->hideTweens = r.hideTweens;
    m_loaded->glyphs = r.glyphs;
    m_loaded->icons = r.icons;
    m_loaded->firstReplayed = r.firstReplayed;
    m_loaded->secondReplayed = r.secondReplayed;
    m_loaded->layout = r.layout;
    for (const auto& layer : m_messages.Layers())
        if (CMessageLayerState* found = m_messages.Find(layer.first))
            RestoreMessageLayer(*m_loaded, layer.first, *found);
}

void CEngineSaves::EnterLoadingWait() {
    m_engine.Caret().m_status = kStatusLoading;
}

void CEngineSaves::EnsureMessageLayer(const std::string& name, bool putInTree) {
    const bool isNew = m_messages.Find(name) == nullptr;
    if (!isNew && !putInTree)
        return;
    const std::string current = m_messages.CurrentName();
    const std::string inTree = "1";
    m_messages.Select(name, putInTree ? &inTree : nullptr);
    if (isNew && m_loaded)
        RestoreMessageLayer(*m_loaded, name, *m_messages.Find(name));
    m_messages.Select(current, nullptr);
}

void CEngineSaves::SetFontStacks(const std::map<std::string, std::deque<CFontProperty>>& stacks) {
    for (const auto& [name, stack] : stacks) {
        CMessageLayerState* state = m_messages.Find(name);
        if (!state || stack.empty())
            continue;
        state->fonts.assign(stack.begin(), stack.end());
        if (state->layer)
            state->layer->Property() = state->fonts.back();
    }
}

void CEngineSaves::SelectMessageLayer(const std::string& name) {
    m_messages.Select(name, nullptr);
}

void CEngineSaves::FinishPage(bool hidden) {
    m_messages.CompleteText();
    if (hidden)
        m_messages.HideWindow();
}

void CEngineSaves::Replay(const CScriptBlock& block) {
    m_engine.Execute(block, true);
}

void CEngineSaves::RefreshLayers(const std::vector<std::string>& names) {
    // Glyph layers show only while their wait lasts; the wait the game resumes in shows them again.
    m_display.SetLayersVisible(names, false);
}

void CEngineSaves::FinishLoad() {
    // The replayed blocks are not logged again as they run; the logs they came from are the tags' from here on.
    const CBlockCollections& blocks = m_data->Blocks();
    m_display.LayerTags().GetLog() = blocks.layers;
    CMessagePageRecorder& recorder = m_messages.Recorder();
    for (const auto& [name, pageBlocks] : blocks.textReplay) {
        if (m_loaded) {
            const auto stack = m_loaded->fontStacks.find(name);
            if (stack != m_loaded->fontStacks.end())
                recorder.SetStartFonts(name, std::vector<CFontProperty>(stack->second.begin(), stack->second.end()));
        }
        for (const CScriptBlock& block : pageBlocks)
            recorder.Record(name, block);
    }
    // The music and the looping effects run again; a later save must keep them as the tags that started them did.
    CSoundSaveState& sound = m_sound.SaveState();
    sound.bgmPlaying = blocks.bgmPlaying;
    sound.bgm = blocks.bgm;
    sound.effects = blocks.effects;
    m_loaded.reset();
    m_engine.FinishLoadedStatus();
    m_engine.Caret().m_previousStatus = m_loadedPreviousStatus;
    if (m_engine.Status() == kStatusClickWait)
        m_messages.ShowClickWaitGlyph(true);
    // A game saved with its message window hidden waits, hidden, for the key that shows it.
    if (m_loadedHidden && m_engine.Status() == kStatusHidden)
        m_messages.HideWindow();
}

} // namespace velmora
