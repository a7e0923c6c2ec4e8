// The executable without its modules: it starts without FFmpeg or libcurl, and a game whose modules are missing
// skips its movie and fails its request with one line each, then plays on.
#include "support/Process.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

TEST(EngineModules, TheExecutableLoadsNeitherFfmpegNorLibcurl) {
    const CProcessRun run = RunShellCommand("ldd " + Quote(BinaryRoot() / "velmora"));
    ASSERT_EQ(run.status, 0);
    ASSERT_NE(run.out.find("libSDL2"), std::string::npos) << run.out;
    for (const char* library : {"libavformat", "libavcodec", "libswscale", "libswresample", "libavutil", "libcurl"})
        EXPECT_EQ(run.out.find(library), std::string::npos) << library;
}

TEST(EngineModules, WithoutThemAMovieIsSkippedAndARequestFailsAndTheGameGoesOn) {
    ScratchDir game;
    game.Write("system.ini", "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\n");
    game.Write("movie.avi", std::string(4096, '\x01'));
    game.Write("main.iet", "[video file=movie.avi]\n"
                           "[httpget url=\"http://127.0.0.1:9/\" varname_code=t.code varname_data=t.data label=done]\n"
                           "[var name=t.after data=1]\n"
                           "*done\n"
                           "[var name=t.done data=1]\n"
                           "[wait time=100000]\n");
    ScratchDir modules; // empty
    ScopedEnvironment search("VELMORA_MODULE_PATH", modules.Path().c_str());
    const auto log = game / "run.log";
    const auto state = game / "state.json";
    ASSERT_EQ(RunVelmora({game.Path().string(), "-headless", "-clock", "fixed", "-frames", "10", "-log", log.string(),
                          "-debugmode", "1", "-debuglevel", "1", "-dumpstate", state.string()}),
              0);
    const std::string written = ScratchDir::Read(log);
    const std::string dumped = ScratchDir::Read(state);
    EXPECT_NE(written.find("movie: movies cannot be played, so this one is skipped: movie.avi (velmora-ffmpeg.so is "
                           "not installed (looked in " +
                           modules.Path().string() + "))"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("http: HTTP requests cannot be made: velmora-curl.so is not installed"), std::string::npos)
        << written;
    // The request's handler ran with the failure and the script went on to its wait.
    EXPECT_NE(dumped.find("\"t.code\": -1"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("\"t.done\": \"1\""), std::string::npos) << dumped;
    EXPECT_EQ(dumped.find("\"t.after\""), std::string::npos) << dumped;
}

} // namespace
} // namespace velmora::test
