// An engine with scripts parsed from text and its log captured line by line, driven frame by frame with the
// fixed clock of headless runs.
#pragma once

#include "app/RunOptions.h"
#include "file/CharCode.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "script/VelmoraParser.h"
#include "support/EngineCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProcessCharCode(kCharCodeUtf8);
        m_engine = std::make_unique<CVelmora>();
        RegisterEngineTags(*m_engine);
        CaptureLog(*m_engine, m_lines, 1);
    }

    CVelmora& Engine() { return *m_engine; }

    void AddScript(const std::string& name, const std::string& text) {
        m_engine->Scripts().Store(name,
                                  std::make_shared<CParsedScript>(CVelmoraParser::ParseText(text, kCharCodeUtf8)));
    }

    // Puts the caret at the start of `name`.
    void Boot(const std::string& name, const std::string& text) {
        AddScript(name, text);
        ASSERT_FALSE(m_engine->Jump(name, ""));
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i)
            m_engine->Step(FixedClockTime(m_frame++));
    }

    const std::vector<std::string>& Lines() const { return m_lines; }
    bool Logged(const std::string& line) const {
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    void ClearLines() { m_lines.clear(); }

private:
    std::unique_ptr<CVelmora> m_engine;
    std::vector<std::string> m_lines;
    std::int64_t m_frame = 0;
};

} // namespace velmora::test
