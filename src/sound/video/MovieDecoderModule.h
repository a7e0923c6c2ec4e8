// Where full-window movies get their decoder: the FFmpeg module, opened the first time a movie plays.
#pragma once

#include "sound/video/IMovieDecoder.h"

#include <memory>
#include <string>

namespace velmora {

// The module's file and the factory it exports (extern "C", returning a new IMovieDecoder).
inline constexpr const char* kMovieModuleFile = "velmora-ffmpeg.so";
inline constexpr const char* kMovieModuleEntry = "velmora_create_movie_decoder";

// A new decoder, or null with the reason in outError when the module or the libraries it needs are missing.
std::unique_ptr<IMovieDecoder> CreateMovieDecoder(std::string& outError);

} // namespace velmora
