// CVelmora: file access for scripts and tags, through the engine's file layer.
#include "script/Velmora.h"

#include "file/CharCode.h"
#include "file/FileSystem.h"
#include "file/PackFile.h"
#include "file/VelmoraPackFile.h"
#include "script/ScriptLoader.h"

namespace velmora {

namespace {

// "tag.ini" is read again for every script, through a plain pack file; absent when it cannot be opened.
std::shared_ptr<const CIni> ReadTagSettings()
{
    CPackFile file;
    if (file.Open("tag.ini"))
        return nullptr;
    std::string text(static_cast<std::size_t>(std::max<std::int64_t>(0, file.Size())), '\0');
    text.resize(file.Read(text.data(), text.size()));
    return MakeTagSettings(text, GetProcessCharCode());
}

} // namespace

void CVelmora::InstallScriptLoader()
{
    m_scripts.SetReader([this](const std::string& name, std::string& outBytes) { return ReadFile(name, outBytes); });
    m_scripts.SetCompiler([](const std::string&, const std::string& bytes) {
        return std::make_shared<CParsedScript>(LoadScriptBytes(bytes, GetProcessCharCode(), ReadTagSettings()));
    });
}

bool CVelmora::FileOpens(const std::string& name) const
{
    CVelmoraPackFile file;
    return !name.empty() && !file.Open(name);
}

bool CVelmora::ReadFile(const std::string& name, std::string& outBytes) const
{
    CMemory bytes;
    if (name.empty() || ReadWholeFile(name, bytes))
        return true;
    outBytes = bytes.ToString();
    return false;
}

void CVelmora::ClearFileCaches() { CPackFile::ClearCaches(); }

} // namespace velmora
