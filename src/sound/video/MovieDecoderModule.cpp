// Opening the FFmpeg module once per process.
#include "sound/video/MovieDecoderModule.h"

#include "platform/EngineModule.h"

namespace velmora {

std::unique_ptr<IMovieDecoder> CreateMovieDecoder(std::string& outError) {
    // Never destroyed: decoders made by the module may outlive any static object.
    static CEngineModule* const module = new CEngineModule(kMovieModuleFile, kMovieModuleEntry);
    return MakeFromModule<IMovieDecoder>(*module, outError);
}

} // namespace velmora
