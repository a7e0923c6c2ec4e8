// The var operations of services the engine does not have yet.
#include "app/PendingServices.h"

#include "script/IScriptReport.h"
#include "script/ScriptBlock.h"
#include "script/TagContext.h"
#include "script/TagRegistry.h"

namespace velmora {

void RegisterPendingVarOperations(const CTagContext& context) {
    IScriptReport& report = context.report;
    const auto pending = [&report](const char* name) {
        return [&report, name](const CScriptBlock& block, const std::string&) {
            report.Error(1, block, "%s は、この環境ではまだ利用できません。", name);
        };
    };
    // The window's full-screen and minimised state.
    context.tags.AddVarOperation("fullscreen", pending("fullscreen"));
    context.tags.AddVarOperation("minimize", pending("minimize"));
}

} // namespace velmora
