// CSaveData, the save manager: writes and reads the three kinds of save file in the save folder, keeps the blocks
// a loaded game runs again, and rebuilds a loaded game through the engine in a fixed order.
#pragma once

#include "file/AtomicFile.h"
#include "save/BlockCollections.h"
#include "save/SaveContainer.h"
#include "save/SaveEngine.h"
#include "save/SaveKind.h"
#include "save/SaveLog.h"
#include "save/TweenInfoSerializer.h"
#include "script/EngineServices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

struct CGameRecord;
class CSerializer;

class CSaveData : public ISaveService {
public:
    using CTweenInfoSerializer = velmora::CTweenInfoSerializer;

    // Registers the tween record extension (once per process).
    CSaveData(ISaveEngine& engine, ISaveLog& log);

    // The save folder (an OS path in UTF-8); relative file names are taken from it. File names given to Save and
    // Load are in the game's character code.
    void SetFolder(std::string folder) { m_folder = std::move(folder); }
    const std::string& Folder() const { return m_folder; }
    // The OS path of a save file name.
    std::string PathOf(const std::string& file) const;

    CBlockCollections& Blocks() { return m_blocks; }
    const CBlockCollections& Blocks() const { return m_blocks; }

    // Writes the game to `file` when it is not empty (the backlog only when asked), then the global files when
    // forced or when a "g." variable changed since they were last written.
    void Save(bool withBacklog, bool forceGlobal, const std::string& file);
    // Reads a file of any kind and applies it; the global files first when `flushFirst`. True on failure: the file
    // is missing or damaged, which is reported, and nothing was changed.
    [[nodiscard]] bool Load(bool flushFirst, const std::string& file);
    // At start: removes the temporary files a killed save left in the folder, then reads saveg.dat and system.dat
    // when they exist; a damaged one is kept aside as NAME.broken and the game starts with its defaults.
    void LoadGlobalFiles();

    // The engine's occasions for saving.
    // At every click wait unless skipping: the global files, and in mode 2 also autosave.dat.
    void Autosave(std::int32_t mode, bool skipping);
    // When the window goes away before the script ended.
    void FinalSave(std::int32_t mode);
    // When the return that leaves the right-click subroutine is reached.
    void SaveAfterTrackedCall() { Save(false, false, std::string()); }
    // After a debug skip: the game is written to memory and rebuilt from it, then onDebugSkipOut runs.
    void DebugSkipRoundTrip() override;

    // The version of the file read last (0 before any).
    std::int32_t LoadedVersion() const { return m_loadedVersion; }
    // The stream capacity the next write of that kind starts with.
    std::size_t Capacity(ESaveKind kind) const { return m_capacity[CapacitySlot(kind)]; }

    // Replaces the write call of the atomic writes (tests use one that fails).
    void SetWriteCall(CFileWriteCall call) { m_writeCall = std::move(call); }

    // ISaveService.
    void Save(const std::string& name, bool withBacklog, bool forced) override { Save(withBacklog, forced, name); }
    void LoadGlobal() override { LoadGlobalFiles(); }
    void ClearReplay() override { m_blocks.Clear(); }

private:
    static std::size_t CapacitySlot(ESaveKind kind) { return kind == kSaveGame ? 0 : kind == kSaveGlobal ? 1 : 2; }

    void CaptureGame(CGameRecord& record, bool withBacklog);
    void WriteGlobalFiles(bool forced);
    [[nodiscard]] bool WriteFile(ESaveKind kind, const std::string& file,
                                 const std::function<void(CSerializer&)>& write);
    // Reads and checks a file, attaching the serializer to its stream. True on failure with the reason.
    [[nodiscard]] bool ReadFile(const std::string& file, CSaveContainer& outContainer, CSerializer& outReader,
                                CSaveError& outError);
    [[nodiscard]] bool Apply(const CSaveContainer& container, CSerializer& reader, CSaveError& outError);
    [[nodiscard]] bool RestoreGame(CSerializer& reader, CSaveError& outError);
    void RebuildGame(CGameRecord& record);
    void CallHandler(ESaveHandler handler, const std::string& file);
    void ReportLoadFailure(const std::string& file, const CSaveError& error);

    ISaveEngine& m_engine;
    ISaveLog& m_log;
    std::string m_folder = ".";
    CBlockCollections m_blocks;
    std::array<std::size_t, 3> m_capacity;
    std::int32_t m_loadedVersion = 0;
    CFileWriteCall m_writeCall;
};

} // namespace velmora
