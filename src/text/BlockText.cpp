// The text form of recorded blocks.
#include "text/BlockText.h"

#include "file/CharCode.h"
#include "variables/VelmoraVariables.h"

namespace velmora {

// For a block named font with size 24 and face a,b, this gives font,size,24,face,a\,b. Parameter
// names are not escaped.
std::string BlockText(const CScriptBlock& block) {
    const int code = GetProcessCharCode();
    std::string text = block.Name();
    for (const auto& [name, value] : block.Params()) {
        text += ',';
        text += name;
        text += ',';
        for (std::size_t pos = 0; pos < value.size();) {
            // Stepping over whole characters in the process character code keeps a comma byte
            // inside a multibyte character from being escaped.
            const std::size_t length = CharLength(value, pos, code);
            if (length == 1 && value[pos] == ',')
                text += '\\';
            text.append(value, pos, length);
            pos += length;
        }
    }
    return text;
}

void WriteBlockTexts(CVelmoraVariables& variables, const std::string& name, const std::vector<CFontProperty>& fonts,
                     const std::vector<CScriptBlock>& blocks, bool allFonts) {
    std::vector<std::string> entries;
    if (allFonts)
        for (const CFontProperty& font : fonts)
            entries.push_back(font.ToText());
    for (const CScriptBlock& block : blocks)
        entries.push_back(BlockText(block));
    // The size is written first, then the entries numbered from 0: the fonts when allFonts is set,
    // then one entry per block.
    variables.SetInteger(name + ".size", static_cast<std::int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        variables.SetString(name + "." + std::to_string(i), entries[i]);
}

} // namespace velmora
