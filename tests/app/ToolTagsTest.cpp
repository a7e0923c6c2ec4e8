// velmora-tool tags: one line per tag and var operation, naming the source line where it is registered, beside its
// handler; the list is the engine's own.
#include "app/StandaloneEngine.h"
#include "script/TagListing.h"
#include "script/Velmora.h"
#include "support/Process.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

struct CListedTag {
    std::string file;
    int line = 0;
};

// The tool's output as label -> place; fails the test on a line of another form.
std::map<std::string, CListedTag> ListedTags() {
    const CProcessRun run = RunShellCommand(Quote(BinaryRoot() / "velmora-tool") + " tags");
    EXPECT_EQ(run.status, 0);
    std::map<std::string, CListedTag> listed;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        const std::size_t colon = line.rfind(':');
        EXPECT_TRUE(tab != std::string::npos && colon != std::string::npos && colon > tab) << line;
        if (tab == std::string::npos || colon == std::string::npos || colon < tab)
            continue;
        EXPECT_FALSE(listed.count(line.substr(0, tab))) << "listed twice: " << line;
        listed[line.substr(0, tab)] = {line.substr(tab + 1, colon - tab - 1), std::stoi(line.substr(colon + 1))};
    }
    return listed;
}

// Lines first … first + count - 1 of a file below the source root (1-based); empty when they are not there.
std::string SourceLines(const std::string& file, int first, int count) {
    std::ifstream in(SourceRoot() / file);
    std::string text, line;
    for (int number = 1; std::getline(in, line) && number < first + count; ++number)
        if (number >= first)
            text += line + "\n";
    return text;
}

TEST(ToolTags, ListsTheEnginesTagsAndOperationsWithTheirSourceLines) {
    const std::map<std::string, CListedTag> listed = ListedTags();
    const auto engine = CStandaloneEngine::Create(800, 600, CStageSettings{});
    ASSERT_NE(engine, nullptr);
    const std::vector<CTagListingEntry> entries = ListTagsAndOperations(engine->Engine().Tags());
    ASSERT_EQ(listed.size(), entries.size());
    for (const CTagListingEntry& entry : entries) {
        const auto it = listed.find(entry.label);
        ASSERT_NE(it, listed.end()) << entry.label;
        EXPECT_EQ(it->second.file, entry.place.file) << entry.label;
        EXPECT_EQ(it->second.line, entry.place.line) << entry.label;
        // Paths from the repository root, to a line that exists.
        EXPECT_TRUE(it->second.file.starts_with("src/")) << entry.label << " " << it->second.file;
        EXPECT_FALSE(SourceLines(it->second.file, it->second.line, 1).empty())
            << entry.label << " " << it->second.file << ":" << it->second.line;
    }
}

// The checker knows a mistyped parameter only from the tag's declaration; a tag registered without one (a later
// family, say) must declare its parameters, or say explicitly that it takes any.
TEST(ToolTags, EveryTagDeclaresItsParametersWhereItIsRegistered) {
    const auto engine = CStandaloneEngine::Create(800, 600, CStageSettings{});
    ASSERT_NE(engine, nullptr);
    const CTagRegistry::CTags& tags = engine->Engine().Tags().Tags();
    EXPECT_GT(tags.size(), 50u);
    for (const auto& [name, tag] : tags)
        EXPECT_TRUE(tag.parameters.has_value())
            << "registered without its parameters: " << name << " at " << tag.place.file << ":" << tag.place.line;
}

TEST(ToolTags, EachFamilyIsRegisteredInTheFileOfItsHandlers) {
    const std::map<std::string, CListedTag> listed = ListedTags();
    struct CCase {
        const char* label;
        const char* file;
        const char* named; // what the registration line (or the two after it, when it wraps) names
    };
    const CCase cases[] = {
        {"keyconfig", "src/input/InputTags.cpp", "\"keyconfig\""},
        {"mouse", "src/input/InputTags.cpp", "\"mouse\""},
        {"lyc", "src/display/LayerTags.cpp", "\"lyc\""},
        {"lyedit", "src/display/LayerTagsEdit.cpp", "\"lyedit\""},
        {"lytween", "src/display/LayerTagsTween.cpp", "\"lytween\""},
        {"setonclick", "src/display/LayerTagsEvent.cpp", "SetOnLayerEvent"},
        {"anime", "src/display/AnimeTags.cpp", "\"anime\""},
        {"trans", "src/display/ScreenTags.cpp", "\"trans\""},
        {"print", "src/text/MessageTagsText.cpp", "kPrintTag"},
        {"automode", "src/text/MessageTagsMode.cpp", "\"automode\""},
        {"jump", "src/script/FlowTags.cpp", "\"jump\""},
        {"wait", "src/script/WaitTags.cpp", "\"wait\""},
        {"caption", "src/script/SystemTags.cpp", "\"caption\""},
        {"var", "src/script/VarTagBinding.cpp", "\"var\""},
        {"var system=length", "src/variables/VarTag.cpp", "\"length\""},
        {"var system=get_layer_info", "src/display/LayerTags.cpp", "\"get_layer_info\""},
        {"var system=get_font", "src/text/FontVarOperation.cpp", "\"get_font\""},
        {"var system=get_message_tags", "src/text/MessageVarOperations.cpp", "\"get_message_tags\""},
        {"splay", "src/sound/SoundTags.cpp", "\"splay\""},
        {"/voice", "src/sound/SoundTags.cpp", "\"/voice\""},
        {"var system=get_sound_info", "src/sound/SoundTags.cpp", "\"get_sound_info\""},
    };
    for (const CCase& c : cases) {
        const auto it = listed.find(c.label);
        ASSERT_NE(it, listed.end()) << c.label;
        EXPECT_EQ(it->second.file, c.file) << c.label;
        EXPECT_NE(SourceLines(it->second.file, it->second.line, 3).find(c.named), std::string::npos)
            << c.label << " at " << it->second.file << ":" << it->second.line;
    }
}

} // namespace

} // namespace velmora::test
