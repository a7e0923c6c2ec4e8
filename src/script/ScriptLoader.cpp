// LoadScriptBytes: dispatch between the precompiled reader and the scenario parser.
#include "script/ScriptLoader.h"

#include "script/PrecompiledScript.h"
#include "script/VelmoraParser.h"

namespace velmora {

CParsedScript LoadScriptBytes(std::string_view bytes, int charCode, std::shared_ptr<const CIni> tagSettings,
                              IWarningSink* sink)
{
    if (IsPrecompiledScript(bytes)) {
        CParsedScript script;
        ReadPrecompiledScript(bytes, script);
        return script;
    }
    return CVelmoraParser::ParseText(bytes, charCode, std::move(tagSettings), sink);
}

std::shared_ptr<const CIni> MakeTagSettings(std::string_view text, int charCode)
{
    auto settings = std::make_shared<CIni>();
    settings->Load(text, charCode);
    return settings;
}

} // namespace velmora
