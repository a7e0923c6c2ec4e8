// CWaveLoader: opens ".wav" and ".WAV" files as CWave.
#pragma once

#include "sound/ISoundLoader.h"
#include "sound/Wave.h"

namespace velmora {

class CWaveLoader : public TSoundLoader<CWave> {
public:
    CWaveLoader() : TSoundLoader({"wav", "WAV"}) {}
};

} // namespace velmora
