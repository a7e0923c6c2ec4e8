// Why a save file was refused, with the text for the engine's log and for the command-line tool.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

enum class ESaveProblem {
    kNone,
    kMissing,        // the file cannot be opened or read
    kTooShort,       // value: the file size
    kBadMagic,       // not "BOW"
    kBadKind,        // value: the kind byte
    kBadVersion,     // value: the version
    kBadLength,      // value: the stored stream length
    kBadCompression, // the zlib stream is damaged or ends early
    kLengthMismatch, // value: the stored stream length
    kBadTable,       // the serializer's table of keys is damaged or points outside the stream
    kMemberTooShort, // key: the member whose value runs past the end of the stream
    kWrongKind,      // value: the kind byte found, key: the kind that belongs under the file's name
    kWriteFailed,    // detail: the operating system's reason
};

struct CSaveError {
    CSaveError() = default;
    CSaveError(ESaveProblem problem_, std::int64_t value_ = 0, std::int32_t key_ = 0, std::string detail_ = {})
        : problem(problem_), value(value_), key(key_), detail(std::move(detail_)) {}

    ESaveProblem problem = ESaveProblem::kNone;
    std::int64_t value = 0;
    std::int32_t key = 0;
    std::string detail;

    explicit operator bool() const { return problem != ESaveProblem::kNone; }
};

// The reason in the log's language (UTF-8 source text; the log brings it to the game's character code).
std::string SaveErrorLogText(const CSaveError& error);
// The reason in English for velmora-tool.
std::string SaveErrorToolText(const CSaveError& error);

} // namespace velmora
