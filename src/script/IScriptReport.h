// The engine's log and its script message report, as tags and subsystems use them.
#pragma once

#include <string_view>

namespace velmora {

class CScriptBlock;

class IScriptReport {
public:
    virtual ~IScriptReport() = default;

    // Whether a message of this level is written at all; nothing is formatted for a level that is not.
    virtual bool IsReported(int level) const = 0;
    // A finished line, in the game's character code.
    virtual void LogText(int level, std::string_view text) = 0;
    // A finished message about a block: the report adds the script position and the block as text.
    virtual void ReportText(int level, const CScriptBlock& block, std::string_view message) = 0;

    // printf-style forms of the two; the engine's own format strings are UTF-8 in the source and are brought to the
    // game's character code first.
    void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Error(int level, const CScriptBlock& block, const char* format, ...) __attribute__((format(printf, 4, 5)));
};

} // namespace velmora
