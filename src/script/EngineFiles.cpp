// CVelmora: file access for scripts and tags, through the engine's file layer.
#include "script/Velmora.h"

#include "file/CharCode.h"
#include "file/FileSystem.h"
#include "file/PackFile.h"
#include "file/VelmoraPackFile.h"
#include "script/ScriptLoader.h"

namespace velmora {

void CVelmora::InstallScriptLoader() {
    // The reader forwards to ReadFile and passes on its result, which is true on failure,
    // including for an empty name.
    m_scripts.SetReader([this](const std::string& name, std::string& outBytes) { return ReadFile(name, outBytes); });
    m_scripts.SetCompiler([](const std::string&, const std::string& bytes) {
        // Each compile takes the process character code at that moment, for both the bytes and the
        // tag settings; the script name is not used.
        return std::make_shared<CParsedScript>(
            LoadScriptBytes(bytes, GetProcessCharCode(), LoadTagSettings(GetProcessCharCode())));
    });
}

bool CVelmora::FileOpens(const std::string& name) const {
    CVelmoraPackFile file;
    // An empty name is refused without trying to open it; otherwise the result is true when Open
    // reports no failure.
    return !name.empty() && !file.Open(name);
}

bool CVelmora::ReadFile(const std::string& name, std::string& outBytes) const {
    CMemory bytes;
    if (name.empty() || ReadWholeFile(name, bytes))
        return true;
    // outBytes is changed only when the whole file was read.
    outBytes = bytes.ToString();
    return false;
}

void CVelmora::ClearFileCaches() {
    CPackFile::ClearCaches();
}

} // namespace velmora
