// The var tag in the engine: its own operations get the engine's services, the others go to the subsystem that
// registered them.
#include "file/DynamicVariables.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "variables/VarTag.h"

namespace velmora {

void RegisterVarTag(CVelmora& engine) {
    engine.Tags().Add("var", CTagParameters::Any(), [&engine](const CScriptBlock& block, bool) {
        // The plain assignment is by far the most frequent form.
        if (const std::string* data = block.FindParam("data")) {
            if (data->size() > kMaxVarStringBytes) {
                engine.Error(1, block, "%s", kVarStringTooLong);
                return;
            }
            const std::string* name = block.FindParam("name");
            engine.Variables().SetString(name ? *name : std::string(), *data);
            return;
        }
        CVarTagContext context{
            engine.Variables(),
            CDynamicVariables::Instance(),
            [&](const char* message) { engine.Error(1, block, "%s", message); },
            [&] { return engine.NextRandom(); },
            [&](const std::string& file) { return engine.FileOpens(file); },
            [&](const std::string& operation) {
                if (const CTagRegistry::COperation* answer = engine.Tags().FindVarOperation(operation)) {
                    const std::string* name = block.FindParam("name");
                    answer->operation(block, name ? *name : std::string());
                }
            },
        };
        RunVarTag(block.Params(), context);
    });
}

} // namespace velmora
