// The printf-style forms of the log and the script message report.
#include "script/IScriptReport.h"

#include "script/EngineLog.h"

#include <cstdarg>

namespace velmora {

void IScriptReport::Log(int level, const char* format, ...) {
    // The level is checked before any formatting, so an unreported level costs no conversion. The
    // format is converted to the game's code by EngineText, then filled from the arguments by
    // FormatV.
    if (!IsReported(level))
        return;
    va_list args;
    va_start(args, format);
    const std::string text = CEngineLog::FormatV(CEngineLog::EngineText(format).c_str(), args);
    va_end(args);
    LogText(level, text);
}

// Works in the same order as Log, but hands the finished message to ReportText, which adds the
// script position.
void IScriptReport::Error(int level, const CScriptBlock& block, const char* format, ...) {
    if (!IsReported(level))
        return;
    va_list args;
    va_start(args, format);
    const std::string message = CEngineLog::FormatV(CEngineLog::EngineText(format).c_str(), args);
    va_end(args);
    ReportText(level, block, message);
}

} // namespace velmora
