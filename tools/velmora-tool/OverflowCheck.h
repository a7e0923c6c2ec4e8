// The checker's page check: each script's message text laid out by the engine's own text layer, page by page, at
// the font settings in force, to find text that overflows its window (the engine then starts a new page on its own,
// which can push what follows off the screen).
#pragma once

#include "text/FontProperty.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CFontRenderer;
class CScriptBlock;
struct CParsedScript;

namespace tool {

struct COverflowFinding {
    int line = 0;
    std::string message;
};

class COverflowCheck {
public:
    explicit COverflowCheck(int charCode);
    ~COverflowCheck();

    // Settings of fontdefault blocks, in the order given: the base every script's pages start from.
    void ApplyDefaults(const CParsedScript& script);
    // The pages of the default message layer in one script (text under another message layer is not checked).
    std::vector<COverflowFinding> Check(const CParsedScript& script);

private:
    std::shared_ptr<CFontRenderer> m_renderer;
    int m_charCode;
    CFontProperty m_defaults;
};

} // namespace tool
} // namespace velmora
