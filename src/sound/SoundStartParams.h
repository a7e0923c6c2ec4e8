// What the tags that start a sound (splay, sfadein, sxfade, seplay, sefadein, voice) pass to the managers.
#pragma once

#include <optional>
#include <string>

namespace velmora {

struct CSoundStartParams {
    std::string file;
    bool loop = false;
    std::optional<int> gain; // applied at once when present
    std::optional<int> pan;  // applied at once when present
    int time = 0;            // fade-in in milliseconds
};

} // namespace velmora
