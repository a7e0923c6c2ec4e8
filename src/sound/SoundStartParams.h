// What the tags that start a sound (splay, sfadein, sxfade, seplay, sefadein, voice) pass to the managers, and
// how those tags' parameters read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct CSoundStartParams {
    std::string file;
    bool loop = false;
    std::optional<int> gain; // applied at once when present
    std::optional<int> pan;  // applied at once when present
    int time = 0;            // fade-in in milliseconds
};

// A tag parameter's text, or null when the tag does not give it.
using CSoundParamFinder = std::function<const std::string*(std::string_view name)>;

// splay, sfadein, sxfade: music loops unless `loop` is exactly "0". Numbers read as atoi reads them.
CSoundStartParams ReadMusicStart(const CSoundParamFinder& find);
// seplay, sefadein, voice: an effect loops only when `loop` is given and is not exactly "0".
CSoundStartParams ReadEffectStart(const CSoundParamFinder& find);

} // namespace velmora
