// Movies written at test time with FFmpeg's own encoders, for containers the shared test data lacks (.avi, .wmv).
#pragma once

#include <string>

#include "VideoFixtures.h"

namespace velmora::test {

struct CMovieRecipe {
    std::string format;     // FFmpeg's muxer name: "avi", "asf"
    std::string videoCodec; // encoder name: "mpeg4", "wmv2"
    std::string audioCodec; // encoder name, empty for a silent movie: "mp2", "wmav2"
    CClip clip;             // pictures and frame rate
};

// Writes the movie at `path` (its sound a 440 Hz tone as long as the pictures); true on failure, with the reason
// (an encoder this FFmpeg lacks, for example) in outError.
[[nodiscard]] bool WriteMovie(const std::string& path, const CMovieRecipe& recipe, std::string& outError);

} // namespace velmora::test
