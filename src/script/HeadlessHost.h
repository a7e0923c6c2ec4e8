// The host of an engine that runs without a window: it keeps the window state it is asked for, writes message
// boxes to the standard error stream and has no desktop to open addresses with.
#pragma once

#include "script/EngineServices.h"

#include <cstdio>
#include <string>

namespace velmora {

class CHeadlessHost : public IEngineHost {
public:
    void SetCaption(const std::string& utf8) override { m_caption = utf8; }
    bool OpenUrl(const std::string&) override { return true; }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    void ToggleFullScreen() override { m_fullScreen = !m_fullScreen; }
    void ToggleMinimize() override { m_minimized = !m_minimized; }
    bool IsFullScreen() override { return m_fullScreen; }
    bool IsMinimized() override { return m_minimized; }
    void ShowCursor(bool) override {}

    const std::string& Caption() const { return m_caption; }

private:
    std::string m_caption;
    bool m_fullScreen = false;
    bool m_minimized = false;
};

} // namespace velmora
