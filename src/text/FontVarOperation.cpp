// get_font over the installed faces.
#include "text/FontVarOperation.h"

#include "file/CharCode.h"
#include "script/TagContext.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/InstalledFonts.h"
#include "variables/VelmoraVariables.h"

namespace velmora {

// The handler keeps a reference to context.variables, so those variables must outlive every call
// of get_font.
void RegisterFontVarOperation(const CTagContext& context) {
    CVelmoraVariables& variables = context.variables;
    context.tags.AddVarOperation("get_font", [&variables](const CScriptBlock& block, const std::string& name) {
        const std::vector<std::string> faces =
            ListFontFaces(ParamFlag(block, "monospace"), ParamFlag(block, "vertical"), GetProcessCharCode());
        // Only sets entries; it never removes any. Faces left from an earlier call that found more
        // of them stay readable past the new `name`.size.
        for (std::size_t i = 0; i < faces.size(); ++i)
            variables.SetString(name + "." + std::to_string(i), faces[i]);
        variables.SetInteger(name + ".size", static_cast<std::int32_t>(faces.size()));
    });
}

} // namespace velmora
