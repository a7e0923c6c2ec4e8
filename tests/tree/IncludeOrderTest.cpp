// The folders of src/ form one dependency order: a file includes only from its own folder and folders before it,
// and a backend's subfolder only from where the backend is chosen.
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Lowest first; keep in step with the source-layout table of the README. Folders that do not exist yet keep their
// place, so a new subsystem lands where it belongs.
constexpr std::array<const char*, 15> kOrder = {"platform", "file",    "variables", "script",   "input",
                                                "render",   "display", "text",      "controls", "sound",
                                                "save",     "lua",     "net",       "app",      "tools"};

// Backends are chosen in one place; everything else sees only their interfaces.
struct CBackendRule {
    const char* folder;               // an include path prefix
    std::vector<std::string> allowed; // the top folders that may include it
};
const std::vector<CBackendRule> kBackendRules = {
    {"platform/sdl2/", {"platform", "app"}},
    {"platform/headless/", {"platform", "app"}},
    {"render/software/", {"render", "app"}},
    {"render/gl/", {"render", "app"}},
};

std::optional<std::size_t> Rank(const std::string& folder) {
    const auto it = std::find(kOrder.begin(), kOrder.end(), folder);
    if (it == kOrder.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - kOrder.begin());
}

struct CInclude {
    std::string file; // from the repository root
    int line = 0;
    std::string from; // the including file's top folder
    std::string path; // as written between the quotes
};

// The top folder of a file below src/ (its first folder) or tools/ ("tools").
std::string TopFolder(const fs::path& relative) {
    auto part = relative.begin();
    if (*part == "tools")
        return "tools";
    ++part;
    return part == relative.end() ? std::string() : part->string();
}

std::vector<CInclude> ReadIncludes() {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"(([a-z0-9_]+)/[^"]+)\")");
    std::vector<CInclude> includes;
    for (const char* top : {"src", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            const fs::path relative = fs::relative(entry.path(), SourceRoot());
            std::ifstream in(entry.path());
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                std::smatch match;
                if (std::regex_search(text, match, kInclude))
                    includes.push_back({relative.generic_string(), line, TopFolder(relative), match[1].str()});
            }
        }
    }
    return includes;
}

std::string Location(const CInclude& include) {
    return include.file + ":" + std::to_string(include.line) + ": includes " + include.path;
}

TEST(IncludeOrder, EveryIncludeComesFromTheSameFolderOrAnEarlierOne) {
    const std::vector<CInclude> includes = ReadIncludes();
    ASSERT_GT(includes.size(), 500u) << "the sources were not found below " << SourceRoot();
    for (const CInclude& include : includes) {
        const std::string target = include.path.substr(0, include.path.find('/'));
        const auto from = Rank(include.from);
        const auto to = Rank(target);
        ASSERT_TRUE(from.has_value()) << include.file << ": " << include.from << " has no place in the folder order";
        if (!to) {
            ADD_FAILURE() << Location(include) << ": " << target << " has no place in the folder order";
            continue;
        }
        EXPECT_LE(*to, *from) << Location(include) << ": " << include.from << " comes before " << target
                              << " in the folder order";
    }
}

TEST(IncludeOrder, BackendsAreIncludedOnlyWhereTheyAreChosen) {
    for (const CInclude& include : ReadIncludes()) {
        for (const CBackendRule& rule : kBackendRules) {
            if (include.path.rfind(rule.folder, 0) != 0)
                continue;
            const bool allowed =
                std::find(rule.allowed.begin(), rule.allowed.end(), include.from) != rule.allowed.end();
            std::string folders;
            for (const std::string& folder : rule.allowed)
                folders += (folders.empty() ? "" : ", ") + folder;
            EXPECT_TRUE(allowed) << Location(include) << ": " << rule.folder << " is for " << folders << " only";
        }
    }
}

} // namespace
} // namespace velmora::test
