// The save manager: saving, reading and checking files, the global files and their recovery at start.
#include "save/SaveData.h"

#include "file/CharCode.h"
#include "file/FileSystem.h"
#include "file/Serializer.h"
#include "file/TextConvert.h"
#include "save/GameRecord.h"
#include "save/GlobalRecord.h"
#include "save/SaveMessages.h"
#include "save/StreamLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace velmora {

namespace {

// Bits the already-read table of saveg.dat may reserve: enough for any real game, and more only for a file whose
// size backs it.
std::size_t ReadTextBudget(std::size_t streamSize) {
    // Example: the floor is 1<<24 = 16777216 bits, and a 100000-byte stream raises the budget to
    // 25600000 bits.
    return std::max<std::size_t>(1u << 24, 256 * streamSize);
}

// Reads a whole file whose size the file system reports.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& out, CSaveError& outError) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        outError = {ESaveProblem::kMissing, 0, 0, std::strerror(errno)};
        return true;
    }
    struct stat info;
    // Directories and other non-regular files fail here, and the size to read comes from fstat.
    bool failed = ::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode);
    if (!failed) {
        out.resize(static_cast<std::size_t>(info.st_size));
        // An empty file reads nothing and succeeds; DecodeSaveFile then reports it as too short.
        failed = !out.empty() && std::fread(out.data(), 1, out.size(), file) != out.size();
    }
    std::fclose(file);
    if (failed)
        outError = {ESaveProblem::kMissing};
    return failed;
}

} // namespace

CSaveData::CSaveData(ISaveEngine& engine, ISaveLog& log)
    : m_engine(engine), m_log(log), m_capacity{InitialSaveCapacity(kSaveGame), InitialSaveCapacity(kSaveGlobal),
                                               InitialSaveCapacity(kSaveSystem)} {
    CTweenInfoSerializer::Registered();
}

std::string CSaveData::PathOf(const std::string& file) const {
    // The name is converted from the process character code to UTF-8 and backslashes become
    // slashes. An absolute path is kept; any other is joined to the save folder.
    std::string name = ToUtf8(file, GetProcessCharCode());
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::string joined = name.starts_with('/') ? name : m_folder + "/" + name;
    // Games were written for a file system that ignores letter case; an existing file of another case is the one.
    return OsPath(joined, kCharCodeUtf8);
}

void CSaveData::CallHandler(ESaveHandler handler, const std::string& file) {
    std::string name, error;
    // A true result means the handler failed and reports its name and error. That failure is
    // logged, then ClearLuaHandler is called for the handler.
    if (!m_engine.CallLuaHandler(handler, file, name, error))
        return;
    const char* format = handler == ESaveHandler::kOnSave   ? "[Lua] onSave %s: %s"
                         : handler == ESaveHandler::kOnLoad ? "[Lua] onLoad %s: %s"
                                                            : "[Lua] luaOnDebugSkipOut %s: %s";
    m_log.Log(1, CEngineLog::Format(format, name.c_str(), error.c_str()));
    m_engine.ClearLuaHandler(handler);
}

void CSaveData::CaptureGame(CGameRecord& record, bool withBacklog) {
    m_engine.CaptureGame(record);
    // The engine fills the record first, then the backlog is dropped unless asked for, then the
    // replay blocks are copied in.
    if (!withBacklog)
        record.backlog.reset();
    m_blocks.CopyTo(record);
    // The block at each saved position of the call stack goes with it, to find the position again should the
    // script change; the current position keeps the block it already carries.
    for (CCaret& caret : record.callStack) {
        const auto script = m_engine.FindLoadedScript(caret.m_script);
        // An unloaded script or an index outside its block list gets an empty block.
        if (script && caret.m_index >= 0 && static_cast<std::size_t>(caret.m_index) < script->m_blocks.size())
            caret.m_savedBlock = script->m_blocks[static_cast<std::size_t>(caret.m_index)];
        else
            caret.m_savedBlock = CScriptBlock();
    }
}

void CSaveData::Save(bool withBacklog, bool forceGlobal, const std::string& file) {
    // An empty name writes only the global files. onSave runs before the capture, so its changes
    // are part of the record.
    if (!file.empty()) {
        CallHandler(ESaveHandler::kOnSave, file);
        CGameRecord record;
        CaptureGame(record, withBacklog);
        (void)WriteFile(kSaveGame, file, [&record](CSerializer& s) { WriteGameRecord(s, record); });
    }
    WriteGlobalFiles(forceGlobal);
}

void CSaveData::WriteGlobalFiles(bool forced) {
    CVelmoraVariables& variables = m_engine.Variables();
    // Without force or a "g." change, neither saveg.dat nor system.dat is written. Otherwise
    // system.dat is written whether or not saveg.dat succeeded.
    if (!forced && !variables.IsGlobalChanged())
        return;
    CGlobalRecord global;
    global.readText = ToReadTextRecord(m_engine.ReadTable());
    global.globals = variables.CollectNameSpace("g.");
    // The changes stay marked when they could not be written, so the next save tries again.
    if (!WriteFile(kSaveGlobal, kGlobalFileName, [&global](CSerializer& s) { WriteGlobalRecord(s, global); }))
        variables.SetGlobalChanged(false);
    CSystemRecord system;
    system.system = variables.CollectNameSpace("s.");
    (void)WriteFile(kSaveSystem, kSystemFileName, [&system](CSerializer& s) { WriteSystemRecord(s, system); });
}

bool CSaveData::WriteFile(ESaveKind kind, const std::string& file, const std::function<void(CSerializer&)>& write) {
    // Each kind keeps its own capacity, doubled after a write until it holds the stream. Example:
    // with capacity 4096 and a 10000-byte stream, it becomes 8192, then 16384.
    std::size_t& capacity = m_capacity[CapacitySlot(kind)];
    CSerializer serializer(capacity);
    write(serializer);
    const CMemory stream = serializer.Finish();
    while (capacity < stream.Size())
        capacity *= 2;
    std::vector<std::uint8_t> bytes;
    std::string reason;
    // Returns false on success. A zlib failure or a failed atomic write is logged with its reason
    // and returns true.
    if (EncodeSaveFile(kind, stream, bytes))
        reason = "zlib";
    else if (!WriteFileAtomically(PathOf(file), bytes.data(), bytes.size(), reason, m_writeCall))
        return false;
    const std::string text = SaveErrorLogText({ESaveProblem::kWriteFailed, 0, 0, reason});
    m_log.Log(1, SaveMessage("セーブデータ %s を書き込めません: %s", file.c_str(), GameText(text).c_str()));
    return true;
}

bool CSaveData::ReadFile(const std::string& file, CSaveContainer& outContainer, CSerializer& outReader,
                         CSaveError& outError) {
    std::vector<std::uint8_t> bytes;
    // After reading and unpacking, a failure of the stream layout or of the serializer's attach is
    // reported as kBadTable.
    if (ReadBytes(PathOf(file), bytes, outError) || DecodeSaveFile(bytes.data(), bytes.size(), outContainer, outError))
        return true;
    CStreamLayout layout;
    if (layout.Read(outContainer.stream, outContainer.mode) ||
        outReader.Attach(outContainer.stream, outContainer.mode)) {
        outError = {ESaveProblem::kBadTable};
        return true;
    }
    return false;
}

void CSaveData::ReportLoadFailure(const std::string& file, const CSaveError& error) {
    m_log.Log(1, SaveMessage("セーブデータ %s を読み込めません: %s", file.c_str(),
                             GameText(SaveErrorLogText(error)).c_str()));
}

bool CSaveData::Load(bool flushFirst, const std::string& file) {
    // The flush writes the global files, forced, and no game file.
    if (flushFirst)
        Save(false, true, std::string());
    CSaveContainer container;
    CSerializer reader;
    CSaveError error;
    // The loaded version and onLoad are set and run only when both reading and applying succeed.
    if (ReadFile(file, container, reader, error) || Apply(container, reader, error)) {
        ReportLoadFailure(file, error);
        return true;
    }
    m_loadedVersion = container.version;
    CallHandler(ESaveHandler::kOnLoad, file);
    return false;
}

bool CSaveData::Apply(const CSaveContainer& container, CSerializer& reader, CSaveError& outError) {
    // The kind comes from the file header, so Load accepts a file of any kind.
    switch (container.kind) {
    case kSaveGame:
        return RestoreGame(reader, outError);
    case kSaveGlobal: {
        CGlobalRecord global;
        if (ReadGlobalRecord(reader, global, outError))
            return true;
        CVelmoraVariables& variables = m_engine.Variables();
        // Taking the file's values is no change that needs writing back.
        const bool changed = variables.IsGlobalChanged();
        variables.SetStrings(global.globals);
        variables.SetGlobalChanged(changed);
        const std::size_t dropped =
            ApplyReadText(global.readText, ReadTextBudget(container.stream.Size()), m_engine.ReadTable());
        if (dropped)
            m_log.Log(1, SaveMessage("既読の記録のうち %zu 件は番号が大きすぎるため読み飛ばしました", dropped));
        return false;
    }
    case kSaveSystem: {
        CSystemRecord system;
        if (ReadSystemRecord(reader, system, outError))
            return true;
        m_engine.Variables().SetStrings(system.system);
        return false;
    }
    }
    // A kind outside the three cases fails.
    return true;
}

void CSaveData::LoadGlobalFiles() {
    // Temporaries are removed before any global file is read.
    for (const std::string& name : RemoveStaleTemporaries(m_folder))
        m_log.Log(1, SaveMessage("中断されたセーブの一時ファイル %s を削除しました", GameText(name).c_str()));
    for (const auto& [name, kind] :
         {std::pair{kGlobalFileName, kSaveGlobal}, std::pair{kSystemFileName, kSaveSystem}}) {
        const std::string path = PathOf(name);
        std::error_code ignored;
        // A file that does not exist is skipped silently, and the defaults stay.
        if (!std::filesystem::exists(path, ignored))
            continue;
        CSaveContainer container;
        CSerializer reader;
        CSaveError error;
        // Another kind under these names would restore a game while the engine is still starting.
        const auto wrongKind = [&container, &error, kind = kind] {
            if (container.kind == kind)
                return false;
            error = {ESaveProblem::kWrongKind, container.kind, kind};
            return true;
        };
        if (ReadFile(name, container, reader, error) || wrongKind() || Apply(container, reader, error)) {
            ReportLoadFailure(name, error);
            // kMissing here means the file exists but could not be opened or read, so it is left
            // in place.
            if (error.problem == ESaveProblem::kMissing)
                continue;
            // Kept for whoever wants to look at it; the next save writes a fresh file in its place.
            const std::string broken = std::string(name) + ".broken";
            // A failed rename is ignored, and the game still starts with its defaults.
            std::filesystem::rename(path, PathOf(broken), ignored);
            m_log.Log(1, SaveMessage("%s を %s に移し、既定の値で始めます", name, broken.c_str()));
            continue;
        }
        // Set for each global file read, so after start it holds the version of the last one that
        // loaded.
        m_loadedVersion = container.version;
        CallHandler(ESaveHandler::kOnLoad, name);
    }
}

void CSaveData::Autosave(std::int32_t mode, bool skipping) {
    // Outside mode 2 only the global files are considered; while skipping nothing is written.
    if (!skipping)
        Save(false, false, mode == 2 ? kAutosaveFileName : "");
}

void CSaveData::FinalSave(std::int32_t mode) {
    // The final save keeps the backlog and forces the global files. Any nonzero mode also writes
    // autosave.dat.
    Save(true, true, mode != 0 ? kAutosaveFileName : "");
}

} // namespace velmora
