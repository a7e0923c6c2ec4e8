// Clipboard of the headless backend: a string in memory.
#pragma once

#include "platform/Clipboard.h"

namespace velmora {

class CHeadlessClipboard : public IClipboard {
public:
    std::string GetText() override { return m_text; }
    [[nodiscard]] bool SetText(const std::string& text) override {
        m_text = text;
        return false;
    }

private:
    std::string m_text;
};

} // namespace velmora
