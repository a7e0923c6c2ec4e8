// The three kinds of save file and the format versions this engine writes and reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

enum ESaveKind : std::uint8_t {
    kSaveGame = 'S',   // a saved game
    kSaveGlobal = 'G', // saveg.dat: the read-text record and the "g." variables
    kSaveSystem = 'X', // system.dat: the "s." variables
};

inline constexpr std::int32_t kSaveVersion = 1002;
inline constexpr std::int32_t kSaveOldestVersion = 1000;
inline constexpr std::int32_t kSaveNewestReadable = 1099;
// From this version on the stream is compressed and its length stored before it.
inline constexpr std::int32_t kSaveFirstCompressed = 1002;
// The value of s.minimumsupportversion.
inline constexpr std::int32_t kSaveMinimumSupport = 1103;

inline constexpr char kGlobalFileName[] = "saveg.dat";
inline constexpr char kSystemFileName[] = "system.dat";
inline constexpr char kAutosaveFileName[] = "autosave.dat";

// True for the three kind bytes.
inline bool IsSaveKind(std::uint8_t kind) {
    return kind == kSaveGame || kind == kSaveGlobal || kind == kSaveSystem;
}

// The first stream capacity for each kind; after a write it is doubled until it holds what was written.
inline std::size_t InitialSaveCapacity(ESaveKind kind) {
    return kind == kSaveGame ? 20480 : kind == kSaveGlobal ? 2048 : 10240;
}

} // namespace velmora
