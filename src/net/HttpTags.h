// CHttpTags: the httpget and httppost tags and the HTTP wait they put the script in.
#pragma once

#include "net/HttpHost.h"
#include "net/VelmoraHttp.h"
#include "script/ScriptBlock.h"
#include "script/TagContext.h"

#include <optional>

namespace velmora {

class CHttpTags : public IHttpHost {
public:
    // `offline`: the machine has no usable IPv4 address, so IPv4 literals go through NAT64.
    CHttpTags(const CTagContext& context, IClock& clock, bool offline);

    void Register();
    // Once per frame of the HTTP wait: true when the wait is over (the request ended on an earlier frame, or the
    // script cancelled it through s.http.cancel).
    bool PollWait();
    CVelmoraHttp& Http() { return m_http; }

    // IHttpHost.
    void Log(int level, const std::string& text) override;
    void ReportError(const std::string& message) override;
    void OnHttpComplete(const CHttpTagResult& result) override;

private:
    void Run(const CScriptBlock& block, bool post);

    CTagContext m_context;
    CVelmoraHttp m_http;
    // The tag that started the request in flight: its event-handler parameters run when the request ends.
    std::optional<CScriptBlock> m_block;
};

} // namespace velmora
