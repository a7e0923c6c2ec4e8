// Reading the parameters of the sound-starting tags.
#include "sound/SoundStartParams.h"

#include "variables/DecimalText.h"

namespace velmora {

namespace {

CSoundStartParams ReadCommon(const CSoundParamFinder& find) {
    CSoundStartParams params;
    // A missing parameter keeps its default: an empty file, no gain or pan, and time 0, which
    // means no fade.
    if (const std::string* file = find("file"))
        params.file = *file;
    if (const std::string* gain = find("gain"))
        params.gain = ParseDecimal(*gain);
    if (const std::string* pan = find("pan"))
        params.pan = ParseDecimal(*pan);
    if (const std::string* time = find("time"))
        params.time = ParseDecimal(*time);
    return params;
}

} // namespace

CSoundStartParams ReadMusicStart(const CSoundParamFinder& find) {
    CSoundStartParams params = ReadCommon(find);
    const std::string* loop = find("loop");
    // An absent loop gives true and "0" gives false; any other text, even "00", gives true.
    params.loop = !loop || *loop != "0";
    return params;
}

CSoundStartParams ReadEffectStart(const CSoundParamFinder& find) {
    CSoundStartParams params = ReadCommon(find);
    const std::string* loop = find("loop");
    // An absent loop or "0" gives false; "1" or "00" gives true.
    params.loop = loop && *loop != "0";
    return params;
}

} // namespace velmora
