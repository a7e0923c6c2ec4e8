// Conversion of the Lua host's texts to the game's character code.
#include "lua/LuaMessages.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"

namespace velmora {

std::string LuaEngineText(std::string_view utf8) {
    if (GetProcessCharCode() != kCharCodeShiftJis)
        return std::string(utf8);
    std::string sjis = Utf8ToSjis(utf8);
    return sjis.empty() ? std::string(utf8) : sjis;
}

} // namespace velmora
