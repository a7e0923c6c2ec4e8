// CEngineSaves: the save manager put together with the running engine — what it captures from the engine, message
// layers, input, display and sound for a game save, and how it rebuilds them from a loaded one.
#pragma once

#include "save/BackLog.h"
#include "save/BackLogTags.h"
#include "save/SaveData.h"
#include "save/SaveEngine.h"
#include "save/SaveLog.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class CEngineDisplay;
class CEngineInput;
class CLua;
class CMessageLayers;
class CSoundService;
class CVelmora;
struct CTagContext;

class CEngineSaves : public ISaveEngine, public ISaveLog {
public:
    // Chooses the save folder from the settled save directory (SaveDataPath) and hooks the manager into the
    // engine. Every service must outlive this object.
    CEngineSaves(CVelmora& engine, CMessageLayers& messages, CEngineDisplay& display, CEngineInput& input,
                 CSoundService& sound);
    ~CEngineSaves() override;
    CEngineSaves(const CEngineSaves&) = delete;
    CEngineSaves& operator=(const CEngineSaves&) = delete;

    // The save manager (the network's save exchange reads and writes through it too).
    CSaveData& Data() { return *m_data; }
    // The pages of the backlog, replaced by a load.
    CBackLog& Backlog() { return *m_backlog; }
    const std::shared_ptr<CBackLog>& SharedBacklog() const { return m_backlog; }
    CBackLogSettings& BacklogSettings() { return m_backlogTags->Settings(); }
    // The Lua host whose onSave, onLoad and onDebugSkipOut handlers run; null runs none.
    void SetLua(CLua* lua) { m_lua = lua; }
    // The save, load and autosave tags, and the backlog's data tags and var operations.
    void Register(const CTagContext& context);

    // ISaveLog.
    void Log(int level, std::string_view text) override;

    // ISaveEngine.
    CVelmoraVariables& Variables() override;
    CAlreadyReadTable& ReadTable() override;
    std::shared_ptr<const CParsedScript> FindLoadedScript(const std::string& name) override;
    std::shared_ptr<const CParsedScript> LoadScript(const std::string& name) override;
    [[nodiscard]] bool CallLuaHandler(ESaveHandler handler, const std::string& file, std::string& outName,
                                      std::string& outError) override;
    void ClearLuaHandler(ESaveHandler handler) override;
    void CaptureGame(CGameRecord& outRecord) override;
    void ResetForLoad() override;
    void ReadDisplayTree(CSerializer& reader) override;
    void ApplyGame(CGameRecord& record) override;
    void EnterLoadingWait() override;
    void EnsureMessageLayer(const std::string& name, bool putInTree) override;
    void SetFontStacks(const std::map<std::string, std::deque<CFontProperty>>& stacks) override;
    void SelectMessageLayer(const std::string& name) override;
    void FinishPage(bool hidden) override;
    void Replay(const CScriptBlock& block) override;
    void RefreshLayers(const std::vector<std::string>& names) override;
    void FinishLoad() override;

private:
    void CaptureMessages(CGameRecord& outRecord);

    CVelmora& m_engine;
    CMessageLayers& m_messages;
    CEngineDisplay& m_display;
    CEngineInput& m_input;
    CSoundService& m_sound;
    CLua* m_lua = nullptr;
    std::unique_ptr<CSaveData> m_data;
    std::shared_ptr<CBackLog> m_backlog = std::make_shared<CBackLog>();
    std::unique_ptr<CBackLogTags> m_backlogTags;
    bool m_loadedHidden = false;
    // The loaded game's previous status, taken back when the load finishes, and its message-layer state, given to
    // each layer as it is made.
    std::int32_t m_loadedPreviousStatus = 0;
    std::unique_ptr<CGameRecord> m_loaded;
};

} // namespace velmora
