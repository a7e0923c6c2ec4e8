// The FFmpeg module's exports: the engine opens it the first time a movie plays.
#include "sound/video/ffmpeg/MovieDecoder.h"

#include <new>

extern "C" __attribute__((visibility("default"))) velmora::IMovieDecoder* velmora_create_movie_decoder() {
    return new (std::nothrow) velmora::CMovieDecoder();
}
