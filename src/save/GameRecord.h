// The record of a saved game: every member in the order and under the keys the file uses, as plain data the engine
// fills before a save and takes back after a load, with its writer and its strict reader.
#pragma once

#include "file/Serializer.h"
#include "input/VelmoraKeyConfig.h"
#include "save/BackLog.h"
#include "save/SaveProblem.h"
#include "save/SaveValues.h"
#include "script/Caret.h"
#include "script/ScriptBlock.h"
#include "text/FontProperty.h"
#include "variables/VelmoraVariables.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

struct CGameRecord {
    using CStrings = std::vector<std::string>;
    using CIcons = std::map<std::string, CSavedIcon>;
    using CTweenStates = std::map<std::string, CSavedTweens>;
    using CGlyphs = std::map<std::string, CSavedGlyph>;
    using CBlockMap = std::map<std::string, CScriptBlock>;
    using CBlockLists = std::map<std::string, std::vector<CScriptBlock>>;
    using CFontStacks = std::map<std::string, std::deque<CFontProperty>>;

    // The engine event handlers saved under keys 40-49, in this order.
    enum EHandler {
        kAutoModeIn,
        kAutoModeOut,
        kCommandSkipIn,
        kCommandSkipOut,
        kControlSkipIn,
        kControlSkipOut,
        kHideIn,
        kHideOut,
        kBacklogIn,
        kBacklogOut,
        kHandlerCount
    };

    // Engine switches and position.
    bool autoMode = false;
    bool autoModeAllowed = false;
    CIcons icons;
    bool commandSkip = false;
    bool controlSkip = false;
    bool skipUnread = false;
    CStrings addedMacros;
    bool alreadyReadTracking = true;
    CCaret caret;
    std::deque<CCaret> callStack;
    bool rclickAllowed = false;
    std::string rclickFile = "rclick.iet";
    // The right-click subroutine: inside it, calls count the depth up and returns down.
    bool trackedCall = false;
    std::int32_t trackedDepth = 0;
    std::int32_t autosaveMode = 0;
    std::int32_t debugMode = 0;
    std::int32_t debugLevel = 0;
    bool autoStopByClick = true;
    bool autoStopByStop = true;
    CStrings autoModeChannels;
    bool skipAllowed = true;
    std::string avoidFile;
    std::int32_t avoidWindowButton = 0;

    // Message layers.
    std::string messageLayer;
    std::deque<std::string> messageLayerStack;
    CScriptBlock fontInit;
    CTweenStates inTweens;   // the click-wait tags and stop
    CTweenStates outTweens;  // rp
    CTweenStates showTweens; // scein
    CTweenStates hideTweens; // sceout
    bool hidden = false;
    CStrings hideLayers;
    CStrings backlogHideLayers;
    std::string backlogName = "backlog";
    bool writeBacklog = false;
    bool includeFont = false;
    bool backlogAllowed = false;
    CIcons backlogIcons;
    CGlyphs glyphs;
    std::int32_t cursorHideDelay = 0;

    // Handlers.
    CKeyHandlerMap pushHandlers;
    CKeyHandlerMap repeatPushHandlers;
    std::array<CScriptBlock, kHandlerCount> eventHandlers;
    CScriptBlock windowButtonHandler;
    CScriptBlock dirChgHandler;
    std::string luaOnEnterFrame;
    std::string luaOnClickWaitIn;
    std::string luaOnClickWaitOut;
    std::string luaOnSave;
    std::string luaOnLoad;
    std::string luaOnDebugSkipOut;

    // The font stacks of the message layers (the engine's), then the save data's block collections.
    CBlockLists textReplay;
    CFontStacks fontStacks;
    CBlockMap firstReplayed;
    CBlockMap textTweens;
    CBlockMap secondReplayed;
    CBlockMap layout;
    CBlockLists layerBlocks;
    // Layer id -> the lytween blocks of the tweens running at the save, with their progress.
    CBlockLists runningTweens;
    CBlockMap effects;
    bool bgmPlaying = false;
    CScriptBlock bgm; // saved only while the music plays

    // Objects of other subsystems.
    CVelmoraKeyConfig keyConfig;
    // Written when set; read back by the engine straight into its own tree.
    const ISerializable* displayTree = nullptr;
    CVelmoraVariables variables;
    // Message layers to make again on load.
    CStrings recreateLayers;
    // Saved only when the save asks for it.
    std::shared_ptr<CBackLog> backlog;
};

// Keys of the members the restore handles itself.
inline constexpr std::int32_t kKeyDisplayTree = 65;
inline constexpr std::int32_t kKeyBacklog = 31;

// Every member in the file's order: visitor.Member(key, name, value) for plain members,
// visitor.Optional(key, name, flag, value) for a member present only while the flag is set,
// visitor.DisplayTree(key) and visitor.Backlog(key, pointer). `Record` is CGameRecord, const or not.
// Keep in the order the members are written.
template <class Record, class Visitor> void VisitGameRecord(Record& r, Visitor& v) {
    v.Member(1, "autoMode", r.autoMode);
    v.Member(72, "autoModeAllowed", r.autoModeAllowed);
    v.Member(19, "icons", r.icons);
    v.Member(2, "commandSkip", r.commandSkip);
    v.Member(73, "controlSkip", r.controlSkip);
    v.Member(74, "skipUnread", r.skipUnread);
    v.Member(36, "addedMacros", r.addedMacros);
    v.Member(71, "alreadyReadTracking", r.alreadyReadTracking);
    v.Member(3, "caret", r.caret);
    v.Member(4, "callStack", r.callStack);
    v.Member(6, "rclickAllowed", r.rclickAllowed);
    v.Member(51, "rclickFile", r.rclickFile);
    v.Member(7, "trackedCall", r.trackedCall);
    v.Member(8, "trackedDepth", r.trackedDepth);
    v.Member(5, "autosaveMode", r.autosaveMode);
    v.Member(9, "debugMode", r.debugMode);
    v.Member(39, "debugLevel", r.debugLevel);
    v.Member(57, "autoStopByClick", r.autoStopByClick);
    v.Member(58, "autoStopByStop", r.autoStopByStop);
    v.Member(35, "autoModeChannels", r.autoModeChannels);
    v.Member(68, "skipAllowed", r.skipAllowed);
    v.Member(81, "avoidFile", r.avoidFile);
    v.Member(82, "avoidWindowButton", r.avoidWindowButton);
    v.Member(11, "messageLayer", r.messageLayer);
    v.Member(12, "messageLayerStack", r.messageLayerStack);
    v.Member(63, "fontInit", r.fontInit);
    v.Member(13, "inTweens", r.inTweens);
    v.Member(14, "outTweens", r.outTweens);
    v.Member(59, "showTweens", r.showTweens);
    v.Member(60, "hideTweens", r.hideTweens);
    v.Member(15, "hidden", r.hidden);
    v.Member(16, "hideLayers", r.hideLayers);
    v.Member(37, "backlogHideLayers", r.backlogHideLayers);
    v.Member(62, "backlogName", r.backlogName);
    v.Member(52, "writeBacklog", r.writeBacklog);
    v.Member(61, "includeFont", r.includeFont);
    v.Member(17, "backlogAllowed", r.backlogAllowed);
    v.Member(20, "backlogIcons", r.backlogIcons);
    v.Member(18, "glyphs", r.glyphs);
    v.Member(79, "cursorHideDelay", r.cursorHideDelay);
    v.Member(56, "pushHandlers", r.pushHandlers);
    v.Member(78, "repeatPushHandlers", r.repeatPushHandlers);
    static constexpr const char* kHandlerNames[CGameRecord::kHandlerCount] = {
        "onAutoModeIn",     "onAutoModeOut", "onCommandSkipIn", "onCommandSkipOut", "onControlSkipIn",
        "onControlSkipOut", "onHideIn",      "onHideOut",       "onBacklogIn",      "onBacklogOut"};
    for (int i = 0; i < CGameRecord::kHandlerCount; ++i)
        v.Member(40 + i, kHandlerNames[i], r.eventHandlers[static_cast<std::size_t>(i)]);
    v.Member(77, "onWindowButton", r.windowButtonHandler);
    v.Member(33, "onDirChg", r.dirChgHandler);
    v.Member(34, "luaOnEnterFrame", r.luaOnEnterFrame);
    v.Member(38, "luaOnClickWaitIn", r.luaOnClickWaitIn);
    v.Member(50, "luaOnClickWaitOut", r.luaOnClickWaitOut);
    v.Member(69, "luaOnSave", r.luaOnSave);
    v.Member(70, "luaOnLoad", r.luaOnLoad);
    v.Member(80, "luaOnDebugSkipOut", r.luaOnDebugSkipOut);
    v.Member(24, "textReplay", r.textReplay);
    v.Member(25, "fontStacks", r.fontStacks);
    v.Member(66, "firstReplayed", r.firstReplayed);
    v.Member(67, "textTweens", r.textTweens);
    v.Member(75, "secondReplayed", r.secondReplayed);
    v.Member(76, "layout", r.layout);
    v.Member(26, "layerBlocks", r.layerBlocks);
    // Not in files of older engines, which rebuilt a tween as the state it ends in.
    v.Member(83, "runningTweens", r.runningTweens);
    v.Member(53, "effects", r.effects);
    v.Member(28, "bgmPlaying", r.bgmPlaying);
    v.Optional(29, "bgm", r.bgmPlaying, r.bgm);
    // The key configuration has no key of its own in older files; it goes before the objects it is made with.
    v.Member(21, "keyConfig", r.keyConfig);
    v.DisplayTree(kKeyDisplayTree);
    v.Member(30, "variables", r.variables);
    v.Member(64, "recreateLayers", r.recreateLayers);
    v.Backlog(kKeyBacklog, r.backlog);
}

void WriteGameRecord(CSerializer& serializer, const CGameRecord& record);

// Reads every member present from a keyed or legacy stream, except the display tree, which the restore reads
// into the engine's tree afterwards. A member whose value runs past the end of the data makes it fail (true) with
// the problem; the record may then be partly filled.
[[nodiscard]] bool ReadGameRecord(CSerializer& serializer, CGameRecord& outRecord, CSaveError& outError);

} // namespace velmora
