// Blocks written as text for the log.
#include "script/BlockText.h"

namespace velmora {

std::string ErrorBlockText(const CScriptBlock& block) {
    // For a block named jump with target="*a" this gives [jump target="*a"]; parameters follow in
    // the order Params() yields them.
    std::string text = "[" + block.Name();
    for (const auto& [name, value] : block.Params()) {
        text += ' ';
        text += name;
        text += "=\"";
        text += value;
        text += '"';
    }
    text += ']';
    return text;
}

std::string TraceParameterText(const CScriptBlock& written, const CScriptBlock* prepared) {
    std::string text;
    for (const auto& [name, value] : written.Params()) {
        if (!name.empty() && name[0] == '\x0B')
            continue;
        text += ' ';
        text += name;
        text += "=\"";
        text += value;
        text += '"';
        // The prepared value is added only when the written value starts with '$' and `prepared`
        // is given, looked up under the same name: x="$f" becomes x="$f"(3) if the prepared block
        // holds 3.
        if (prepared && !value.empty() && value[0] == '$') {
            text += '(';
            text += prepared->GetParam(name);
            text += ')';
        }
    }
    return text;
}

} // namespace velmora
