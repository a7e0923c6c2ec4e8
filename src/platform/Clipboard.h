// The system clipboard, text only.
#pragma once

#include <string>

namespace velmora {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual std::string GetText() = 0;                               // UTF-8; empty when the clipboard holds no text
    [[nodiscard]] virtual bool SetText(const std::string& text) = 0; // true on failure
};

} // namespace velmora
