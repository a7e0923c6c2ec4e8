// The httpget and httppost tags.
#include "net/HttpTags.h"

#include "script/IEngineModes.h"
#include "script/IScriptMachine.h"
#include "script/IScriptReport.h"
#include "script/Status.h"
#include "script/TagRegistry.h"
#include "variables/VelmoraVariables.h"

namespace velmora {

CHttpTags::CHttpTags(const CTagContext& context, IClock& clock, bool offline)
    : m_context(context), m_http(*this, clock, offline) {}

// Both tags share one handler; the registry's bool argument is ignored, and the second argument of
// Run tells GET from POST.
void CHttpTags::Register() {
    // Headers, form fields and files are numbered (header_key0, key1, file2, ...), so any name is taken.
    m_context.tags.Add("httpget", CTagParameters::Any(),
                       [this](const CScriptBlock& block, bool) { Run(block, false); });
    m_context.tags.Add("httppost", CTagParameters::Any(),
                       [this](const CScriptBlock& block, bool) { Run(block, true); });
}

void CHttpTags::Run(const CScriptBlock& block, bool post) {
    // While debug skipping, the tag does nothing at all, not even entering the wait.
    if (m_context.modes.IsDebugSkipping())
        return;
    // A tag given while a request is in flight is dropped, but the script still waits for that request.
    m_context.machine.EnterWait(kStatusHttp);
    // The cancel flag is cleared before the in-flight check, so a leftover cancel cannot end this
    // wait at once.
    m_context.variables.SetInteger("s.http.cancel", 0);
    if (m_http.InFlight())
        return;
    // The block is kept so that its event-handler parameters can run when the request ends.
    m_block = block;
    (void)m_http.BeginRequest(block.Params(), post);
}

bool CHttpTags::PollWait() {
    if (m_context.variables.GetInteger("s.http.cancel") != 0) {
        // Dropping the block means that no event handler runs for a cancelled request.
        m_http.CancelRequest();
        m_block.reset();
        return true;
    }
    return m_http.PollRequest();
}

void CHttpTags::Log(int level, const std::string& text) {
    if (m_context.report.IsReported(level))
        m_context.report.LogText(level, text);
}

void CHttpTags::ReportError(const std::string& message) {
    // Errors are reported against the tag of the request in flight; with none, nothing is
    // reported.
    if (m_block && m_context.report.IsReported(1))
        m_context.report.ReportText(1, *m_block, message);
}

void CHttpTags::OnHttpComplete(const CHttpTagResult& result) {
    if (!result.varnameCode.empty())
        m_context.variables.SetInteger(result.varnameCode, result.code);
    if (!result.varnameData.empty())
        m_context.variables.SetString(result.varnameData, result.text);
    if (!m_block)
        return;
    // The block is moved out and cleared before the handler runs, so a handler that starts another
    // request can store its own block.
    const CScriptBlock handler = std::move(*m_block);
    m_block.reset();
    // RunEventHandler answers true when it fails.
    if (m_context.machine.RunEventHandler(handler))
        Log(1, "http: the event handler could not run");
}

} // namespace velmora
