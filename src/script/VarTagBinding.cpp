// Registers the var tag with the engine and gives its operations the engine's services.
#include "file/DynamicVariables.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "variables/VarTag.h"

namespace velmora {

void RegisterVarTag(CVelmora& engine) {
    engine.Register("var", [&engine](const CScriptBlock& block, bool) {
        // The plain assignment is by far the most frequent form.
        if (const std::string* data = block.FindParam("data")) {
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
                if (const CVelmora::CVarOperation* answer = engine.FindVarOperation(operation)) {
                    const std::string* name = block.FindParam("name");
                    (*answer)(block, name ? *name : std::string());
                    return;
                }
                engine.Error(1, block, "%s は、この環境ではまだ利用できません。", operation.c_str());
            },
        };
        RunVarTag(block.Params(), context);
    });
}

} // namespace velmora
