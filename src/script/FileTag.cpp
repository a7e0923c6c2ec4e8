// The file tag.
#include "script/FileTag.h"

#include "file/FileSystem.h"
#include "file/PackFile.h"
#include "script/TagParams.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"

#include <vector>

namespace velmora {

namespace {

// Copies move through a buffer of 1048576 bytes (1 MiB), so a larger source takes several reads,
// each followed by one write.
constexpr std::size_t kChunk = 1048576;

// Reports one error and stops at the first failure. An empty or unopenable source is reported
// before the target is created, so a missing source never creates the target. A short write
// reports the same message as a failed create.
void CopyFile(CVelmora& engine, const CScriptBlock& block) {
    // Pack-file rules, so entries that exist only inside an archive are extracted.
    CPackFile source;
    // Open answers true on failure. An empty src is rejected first, without calling Open.
    if (ParamText(block, "src").empty() || source.Open(ParamText(block, "src"))) {
        engine.Error(1, block, "ファイルが見つかりません。");
        return;
    }
    FilePtr target;
    // CreateFileForWriting also answers true on failure.
    if (ParamText(block, "dst").empty() || CreateFileForWriting(ParamText(block, "dst"), target)) {
        engine.Error(1, block, "書き込み先ファイルが作成できません。");
        return;
    }
    std::vector<char> buffer(kChunk);
    for (;;) {
        // A read of 0 bytes ends the copy without any message.
        const std::size_t read = source.Read(buffer.data(), buffer.size());
        if (read == 0)
            break;
        // A short fwrite count ends the loop. The bytes written before it are not undone here.
        if (std::fwrite(buffer.data(), 1, read, target.get()) != read) {
            engine.Error(1, block, "書き込み先ファイルが作成できません。");
            break;
        }
    }
}

} // namespace

// A command outside copy, delete and clear_cache does nothing. The result of RemoveFile is
// discarded, so deleting a missing target reports nothing.
void RunFileTag(CVelmora& engine, const CScriptBlock& block) {
    const std::string& command = ParamText(block, "command");
    if (command == "copy")
        CopyFile(engine, block);
    else if (command == "delete")
        (void)RemoveFile(ParamText(block, "target"));
    else if (command == "clear_cache")
        engine.ClearFileCaches();
}

void RegisterFileTag(CVelmora& engine) {
    // The handler captures the engine by reference, so the engine must outlive its tag table. The
    // restoring flag is ignored.
    engine.Tags().Add("file", {"command", "src", "dst", "target"},
                      [&engine](const CScriptBlock& block, bool) { RunFileTag(engine, block); });
}

} // namespace velmora
