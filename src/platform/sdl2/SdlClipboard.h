// The system clipboard through SDL.
#pragma once

#include "platform/Clipboard.h"

namespace velmora {

class CSdlClipboard : public IClipboard {
public:
    std::string GetText() override;
    [[nodiscard]] bool SetText(const std::string& text) override;
};

} // namespace velmora
