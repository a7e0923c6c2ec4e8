// velmora-tool compile: writes the precompiled form of a scenario file.
#include "ScriptCommands.h"

#include "script/PrecompiledScript.h"

#include <fstream>

namespace velmora::tool {

int RunCompile(const TArguments& arguments) {
    const char* usage = "usage: velmora-tool compile [--charset sjis|utf8] FILE OUT";
    COptions options;
    std::string charset;
    CParsedScript script;
    std::string error;
    // Two positional arguments are required, the scenario FILE and the output path OUT; options,
    // charset and the parsed script are filled in for use here.
    if (ReadScenarioArguments(arguments, 2, usage, options, charset, script, error))
        return Fail(error);
    const std::string bytes = WritePrecompiledScript(script);
    std::ofstream out(options.positional[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test makes a failure to flush the last buffered bytes set the stream's
    // fail state, so it is reported too.
    out.close();
    if (!out)
        return Fail("cannot write " + options.positional[1]);
    return 0;
}

} // namespace velmora::tool
