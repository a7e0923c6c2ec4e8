// "tag.ini" found through the file layer from the current directory, or absent.
#include "support/ScratchDir.h"

#include "file/CharCode.h"
#include "script/ScriptLoader.h"
#include "script/VelmoraParser.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora {
namespace {

// Switches the process's current directory for the lifetime of the object and switches back in the
// destructor, so later tests see the directory they started in.
class CCurrentDirectory {
public:
    explicit CCurrentDirectory(const std::filesystem::path& path) : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CCurrentDirectory() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

TEST(TagSettings, LoadedFromTheGameDirectoryAndUsedForLineTags) {
    test::ScratchDir dir;
    // In tag.ini, item 0 of the line tag chara is named name.
    dir.Write("tag.ini", "[chara]\n0=name\n");
    CCurrentDirectory here(dir.Path());
    // Settings are looked up through the current directory, which is why the directory is switched
    // before this call.
    const auto settings = LoadTagSettings(kCharCodeUtf8);
    ASSERT_NE(settings, nullptr);
    // The line tag "chara bob" has one item. The settings turn item 0 into the parameter name=bob.
    const CParsedScript script = CVelmoraParser::ParseText("chara bob\n", kCharCodeUtf8, settings);
    ASSERT_EQ(script.m_blocks.size(), 1u);
    EXPECT_EQ(script.m_blocks[0].GetParam("name"), "bob");
}

TEST(TagSettings, AbsentFileGivesNoSettings) {
    test::ScratchDir dir;
    CCurrentDirectory here(dir.Path());
    // With no file, the result is null rather than an empty settings object.
    EXPECT_EQ(LoadTagSettings(kCharCodeUtf8), nullptr);
}

} // namespace
} // namespace velmora
