// Turning a script file's bytes into blocks and labels: precompiled files are read, text is parsed.
#pragma once

#include "file/Ini.h"
#include "script/ParsedScript.h"
#include "script/WarningSink.h"

#include <memory>
#include <string>

namespace velmora {

CParsedScript LoadScriptBytes(std::string_view bytes, int charCode, std::shared_ptr<const CIni> tagSettings,
                              IWarningSink* sink = nullptr);

// "tag.ini" read through a plain pack file (the file layer's name resolution, no path aliases); null when it
// cannot be opened or read.
std::shared_ptr<const CIni> LoadTagSettings(int charCode);

// The tag settings from the text of "tag.ini"; callers pass null to the parser when the file does not exist.
std::shared_ptr<const CIni> MakeTagSettings(std::string_view text, int charCode);

} // namespace velmora
