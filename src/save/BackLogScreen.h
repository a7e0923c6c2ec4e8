// CBackLogScreen: the backlog as the player sees it. Page by page in the message layer the backlog is named after
// (the engine's backlog keys), with the layers it covers hidden meanwhile; and the backloglayer tag, which puts the
// scrollable layer of stacked pages into the layer tree.
#pragma once

#include "save/BackLog.h"
#include "save/BackLogTags.h"
#include "script/EngineServices.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class CMessageLayers;
class CStage;
class CTweenManager;
class CVelmoraVariables;
class IScriptReport;
struct CTagContext;

class CBackLogScreen : public IBacklogService {
public:
    // `backlog` gives the pages (a load replaces them, so they are asked for each time); `playVoice` plays a voice
    // block again when its line is clicked in a replayed page. Everything given must outlive this object.
    CBackLogScreen(CMessageLayers& messages, CStage& stage, CTweenManager* tweens, CBackLogSettings& settings,
                   std::function<std::shared_ptr<CBackLog>()> backlog, CBackLog::CVoicePlayer playVoice);

    // backloglayer
    void Register(const CTagContext& context);

    // IBacklogService.
    [[nodiscard]] bool Open() override;
    void ShowOlder() override;
    [[nodiscard]] bool ShowNewer() override;
    void Close() override;
    void Reset() override;

private:
    // The pages, ready to be rendered: their voice links play through this screen.
    std::shared_ptr<CBackLog> Pages();
    void SetLayersVisible(const std::vector<std::string>& names, bool visible);
    void ShowIcon(bool show);
    void BacklogLayer(const CScriptBlock& block, CVelmoraVariables& variables, IScriptReport& report);
    void BindLayer(CBackLog& backlog, bool bind);

    CMessageLayers& m_messages;
    CStage& m_stage;
    CTweenManager* m_tweens;
    CBackLogSettings& m_settings;
    std::function<std::shared_ptr<CBackLog>()> m_backlog;
    CBackLog::CVoicePlayer m_playVoice;
    // The message layer that was current when the backlog opened: closing shows it again.
    std::string m_coveredLayer;
};

} // namespace velmora
