// CVorbisLoader: opens ".ogg" and ".OGG" files as CVorbis.
#pragma once

#include "sound/ISoundLoader.h"
#include "sound/Vorbis.h"

namespace velmora {

class CVorbisLoader : public TSoundLoader<CVorbis> {
public:
    CVorbisLoader() : TSoundLoader({"ogg", "OGG"}) {}
};

} // namespace velmora
