// Finding and opening the engine's modules: the search folders, and each way a module can be missing or wrong.
#include "platform/EngineModule.h"
#include "platform/ExecutablePath.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// When the variable is set, it gives the only search folder; when it is unset (nullptr) or empty,
// the executable's own folder comes first.
TEST(EngineModule, TheEnvironmentNamesTheOnlyFolderElseTheExecutablesFolderComesFirst) {
    {
        ScopedEnvironment chosen("VELMORA_MODULE_PATH", "/somewhere/else");
        EXPECT_EQ(EngineModuleFolders(), std::vector<std::string>{"/somewhere/else"});
    }
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnvironment chosen("VELMORA_MODULE_PATH", unset);
        const std::vector<std::string> folders = EngineModuleFolders();
        ASSERT_FALSE(folders.empty());
        EXPECT_EQ(fs::path(folders.front()), fs::path(ExecutablePath()).parent_path());
    }
}

TEST(EngineModule, AMissingOrUnusableModuleGivesNoEntryAndSaysWhy) {
    ScratchDir dir;
    // The placeholder file makes the empty folder exist.
    dir.Write("empty/.keep", "");
    dir.Write("text/velmora-ffmpeg.so", "not a library");
    fs::create_directories(dir / "wrong");
    // A real shared library that lacks the requested entry symbol.
    fs::copy_file(BinaryRoot() / "velmora-curl.so", dir / "wrong" / "velmora-ffmpeg.so");
    const struct {
        const char* folder;
        const char* reason;
    } cases[] = {
        {"empty", "velmora-ffmpeg.so is not installed (looked in "},
        {"text", "velmora-ffmpeg.so cannot be loaded: "},
        {"wrong", "has no velmora_create_movie_decoder"},
    };
    // Each folder is searched alone through the variable; the reason is matched as a substring
    // because the rest of the message holds paths or loader text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ScopedEnvironment chosen("VELMORA_MODULE_PATH", (dir / c.folder).c_str());
        CEngineModule module("velmora-ffmpeg.so", "velmora_create_movie_decoder");
        // Asking twice checks that a second Entry call fails again with the same reason.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string error;
            EXPECT_EQ(module.Entry(error), nullptr);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

// Opens the built module from the build folder; once it is found, Entry keeps returning the same
// pointer even after the search folder changes.
TEST(EngineModule, TheBuiltModuleOpensAndKeepsItsAnswer) {
    ScopedEnvironment chosen("VELMORA_MODULE_PATH", BinaryRoot().c_str());
    CEngineModule module("velmora-ffmpeg.so", "velmora_create_movie_decoder");
    std::string error;
    void* entry = module.Entry(error);
    ASSERT_NE(entry, nullptr) << error;
    {
        // Found once: a later change of the search does not unload it.
        ScopedEnvironment elsewhere("VELMORA_MODULE_PATH", "/nonexistent");
        EXPECT_EQ(module.Entry(error), entry);
    }
}

} // namespace
} // namespace velmora::test
