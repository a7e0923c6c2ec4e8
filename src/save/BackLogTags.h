// The backlog's data tags and var operations: backlog, writebacklog, get_backlog_size and get_backlog_tags, and
// the settings they keep beside the pages (all saved with a game).
#pragma once

#include "save/BackLog.h"
#include "save/SaveValues.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CMessageLayers;
struct CTagContext;

struct CBackLogSettings {
    // Names both the message layer pages are shown in one by one and the scrollable layer.
    std::string name = "backlog";
    bool includeFont = false;
    // Layers hidden while the backlog is open.
    std::vector<std::string> hideLayers;
    // Per message layer, a layer shown while the backlog is open.
    std::map<std::string, CSavedIcon> icons;
};

class CBackLogTags {
public:
    // `backlog` gives the pages (the object may be replaced by a load, so it is asked each time); `allow` sets
    // whether the player may open the backlog.
    CBackLogTags(CMessageLayers& messages, std::function<CBackLog&()> backlog, std::function<void(bool)> allow);

    CBackLogSettings& Settings() { return m_settings; }
    void Register(const CTagContext& context);
    // A finished page of `layer`, written to the backlog by rp.
    void Commit(const std::string& layer, const CMessagePageRecorder::CPage& page);

private:
    void Backlog(const CScriptBlock& block);
    // The page's rectangle: the layer's text as drawn, in the layer's parent coordinates.
    CBackLog::CPage PageBounds(const std::string& layer);

    CMessageLayers& m_messages;
    std::function<CBackLog&()> m_backlog;
    std::function<void(bool)> m_allow;
    CBackLogSettings m_settings;
};

} // namespace velmora
