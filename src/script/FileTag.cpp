// The file tag.
#include "script/FileTag.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "script/TagParams.h"
#include "script/Velmora.h"

#include <filesystem>
#include <fstream>

namespace velmora {

namespace {

void CopyFile(CVelmora& engine, const CScriptBlock& block)
{
    std::string bytes;
    if (engine.ReadFile(ParamText(block, "src"), bytes)) {
        engine.Error(1, block, "ファイルが見つかりません。");
        return;
    }
    const std::filesystem::path target(ToUtf8(ParamText(block, "dst"), GetProcessCharCode()));
    std::error_code error;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (target.empty() || !out) {
        engine.Error(1, block, "書き込み先ファイルが作成できません。");
        return;
    }
    constexpr std::size_t kChunk = 1048576;
    for (std::size_t at = 0; at < bytes.size(); at += kChunk)
        out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(kChunk, bytes.size() - at)));
}

} // namespace

void RunFileTag(CVelmora& engine, const CScriptBlock& block)
{
    const std::string& command = ParamText(block, "command");
    if (command == "copy") {
        CopyFile(engine, block);
    } else if (command == "delete") {
        std::error_code error;
        std::filesystem::remove(ToUtf8(ParamText(block, "target"), GetProcessCharCode()), error);
    } else if (command == "clear_cache") {
        engine.ClearFileCaches();
    }
}

} // namespace velmora
