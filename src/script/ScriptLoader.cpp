// LoadScriptBytes: dispatch between the precompiled reader and the scenario parser.
#include "script/ScriptLoader.h"

#include "file/PackFile.h"
#include "script/PrecompiledScript.h"
#include "script/VelmoraParser.h"

namespace velmora {

// Precompiled bytes go straight into a fresh script; the character code, tag settings and sink are
// used only when the bytes are parsed as text.
CParsedScript LoadScriptBytes(std::string_view bytes, int charCode, std::shared_ptr<const CIni> tagSettings,
                              IWarningSink* sink) {
    if (IsPrecompiledScript(bytes)) {
        CParsedScript script;
        ReadPrecompiledScript(bytes, script);
        return script;
    }
    return CVelmoraParser::ParseText(bytes, charCode, std::move(tagSettings), sink);
}

std::shared_ptr<const CIni> LoadTagSettings(int charCode) {
    CPackFile file;
    // A nonzero result from Open is treated as failure, so callers get null, meaning no tag
    // settings.
    if (file.Open("tag.ini"))
        return nullptr;
    const std::int64_t size = file.Size();
    if (size < 0)
        return nullptr;
    // An empty file skips Read and still yields settings built from empty text.
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0 && file.Read(text.data(), text.size()) != text.size())
        return nullptr;
    return MakeTagSettings(text, charCode);
}

std::shared_ptr<const CIni> MakeTagSettings(std::string_view text, int charCode) {
    auto settings = std::make_shared<CIni>();
    settings->Load(text, charCode);
    return settings;
}

} // namespace velmora
