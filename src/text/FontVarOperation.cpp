// get_font over the installed faces.
#include "text/FontVarOperation.h"

#include "file/CharCode.h"
#include "script/TagParams.h"
#include "script/Velmora.h"
#include "text/InstalledFonts.h"

namespace velmora {

void RegisterFontVarOperation(CVelmora& engine) {
    engine.RegisterVarOperation("get_font", [&engine](const CScriptBlock& block, const std::string& name) {
        const std::vector<std::string> faces =
            ListFontFaces(ParamFlag(block, "monospace"), ParamFlag(block, "vertical"), GetProcessCharCode());
        CVelmoraVariables& variables = engine.Variables();
        for (std::size_t i = 0; i < faces.size(); ++i)
            variables.SetString(name + "." + std::to_string(i), faces[i]);
        variables.SetInteger(name + ".size", static_cast<std::int32_t>(faces.size()));
    });
}

} // namespace velmora
