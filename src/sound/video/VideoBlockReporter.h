// Reports of a video's decoder in the engine's error log, placed at the video tag that started the video.
#pragma once

#include "script/IScriptReport.h"
#include "script/ScriptBlock.h"
#include "sound/video/IVideoReporter.h"

namespace velmora {

class CVideoBlockReporter : public IVideoReporter {
public:
    CVideoBlockReporter(IScriptReport& report, CScriptBlock block) : m_report(report), m_block(std::move(block)) {}

    void Report(int level, std::string_view message) override { m_report.ReportText(level, m_block, message); }

private:
    IScriptReport& m_report;
    CScriptBlock m_block;
};

} // namespace velmora
