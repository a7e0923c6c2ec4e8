// velmora-tool check: the author's checker over a whole game folder.
#include "CharsetCheck.h"
#include "Command.h"
#include "GameChecker.h"

#include "app/GameLocation.h"
#include "app/Settings.h"
#include "app/StandaloneEngine.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/PackFile.h"
#include "file/TextConvert.h"
#include "render/ImageLoaders.h"
#include "render/Surface.h"
#include "script/Velmora.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace velmora::tool {

namespace {

namespace fs = std::filesystem;

bool IsScenarioName(const std::string& name) {
    // The name must be longer than ".iet" itself, so a bare ".iet" is not a scenario.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".iet") == 0;
}

// An archive that fails to mount adds nothing and gives no message.
void AddArchiveScenarios(const std::string& archivePath, const std::string& prefix, std::set<std::string>& out) {
    CPackFile file;
    const auto archive = file.Mount(archivePath);
    if (!archive)
        return;
    for (const auto& [name, info] : archive->m_entries)
        if (IsScenarioName(name))
            out.insert(prefix + name);
}

// Loose scenario files below the game folder, the main archive's, and those of folder archives ("scene.pfs" holds
// "scene/..."), named as the scripts name them.
// Names on disk are UTF-8; scripts and archives name files in the game's character code.
std::vector<std::string> FindScenarios(const fs::path& gameDir, const std::string& mainArchive, int charCode) {
    // Converts only for Shift_JIS games; a name that cannot be converted (an empty result) is kept
    // in UTF-8.
    auto inGameCode = [charCode](const std::string& utf8) {
        if (charCode != kCharCodeShiftJis)
            return utf8;
        const std::string converted = Utf8ToSjis(utf8);
        return converted.empty() ? utf8 : converted;
    };
    std::set<std::string> names;
    std::error_code error;
    // The walk stops at the first filesystem error, keeping the names found so far.
    for (auto it = fs::recursive_directory_iterator(gameDir, error); !error && it != fs::end(it); it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        fs::path relative = fs::relative(it->path(), gameDir, error);
        const std::string name = relative.generic_string();
        if (IsScenarioName(name))
            names.insert(inGameCode(name));
        else if (it->path().extension() == ".pfs" && it->path().string() != mainArchive)
            AddArchiveScenarios(it->path().string(), inGameCode(relative.replace_extension().generic_string()) + "/",
                                names);
    }
    if (!mainArchive.empty())
        AddArchiveScenarios(mainArchive, "", names);
    // The set removes duplicates, such as a loose file and an archived file with the same name,
    // and returns the names sorted.
    return {names.begin(), names.end()};
}

} // namespace

int RunCheck(const TArguments& arguments) {
    if (arguments.size() != 1)
        return Fail("usage: velmora-tool check GAME_DIR");
    std::error_code error;
    // The path is made absolute before the working folder changes, so a relative GAME_DIR still
    // names the same folder.
    const fs::path gameDir = fs::absolute(arguments[0], error);
    if (error || !fs::is_directory(gameDir, error))
        return Fail("not a game folder: " + arguments[0]);
    // The engine opens files relative to the game folder, as the running game does.
    fs::current_path(gameDir, error);
    if (error)
        return Fail("cannot enter " + arguments[0]);

    CDynamicVariables& settings = CDynamicVariables::Instance();
    // The process code is set to UTF-8 before the archive is settled and the settings are read.
    // Later steps read it back with GetProcessCharCode instead of assuming UTF-8.
    SetProcessCharCode(kCharCodeUtf8);
    const std::string mainArchive = SettleMainArchive(gameDir.string(), "");
    CPackFile::SetMainArchivePath(mainArchive);
    ReadSettings(settings);

    // The engine as the game assembles it, so the checker knows every tag the game knows.
    const auto standalone = CStandaloneEngine::Create(settings.GetInt("ini.Width"), settings.GetInt("ini.Height"),
                                                      CStageSettings::FromVariables(settings, false));
    if (!standalone)
        return Fail("cannot set up the engine's display");
    CVelmora& engine = standalone->Engine();

    const auto loaders = CImageLoaders::MakeDefault();
    CCheckFiles files;
    // These callbacks capture engine and loaders by reference, so they are valid only while this
    // function runs.
    files.opens = [&engine](const std::string& name) { return engine.FileOpens(name); };
    // Like Load, imageSize returns true on failure; it sets the sizes only on success.
    files.imageSize = [&loaders](const std::string& name, int& outWidth, int& outHeight) {
        CSurface surface;
        if (loaders->Load(surface, name))
            return true;
        outWidth = surface.GetWidth();
        outHeight = surface.GetHeight();
        return false;
    };
    files.screenWidth = settings.GetInt("ini.Width");
    files.screenHeight = settings.GetInt("ini.Height");
    // Unlike imageSize, imageLoads returns true when the image loads.
    files.imageLoads = [&loaders](const std::string& name) {
        CSurface surface;
        return !loaders->Load(surface, name);
    };
    CGameChecker checker(engine, files, GetProcessCharCode());
    const std::vector<std::string> scenarios = FindScenarios(gameDir, mainArchive, GetProcessCharCode());
    checker.Check(scenarios);
    if (const auto charset = CheckCharsetSetting(settings.GetString("ini.Charset")))
        std::printf("system.ini(%d): warning: %s\n", charset->line, charset->message.c_str());
    for (const CCheckFinding& finding : checker.Findings())
        std::printf("%s(%d): %s: %s\n", finding.file.c_str(), finding.line, finding.error ? "error" : "warning",
                    finding.message.c_str());
    const int errors = checker.ErrorCount();
    // Warnings are the findings that are not errors, plus one when the CHARSET setting is flagged.
    // For example, 5 findings with 2 errors and a bad CHARSET give 4 warnings.
    const std::size_t warnings = checker.Findings().size() - static_cast<std::size_t>(errors) +
                                 (CheckCharsetSetting(settings.GetString("ini.Charset")) ? 1 : 0);
    std::printf("%zu scenario files, %d errors, %zu warnings\n", scenarios.size(), errors, warnings);
    std::fflush(stdout);
    // Only errors make the exit status 1; warnings alone leave it at 0.
    return errors > 0 ? 1 : 0;
}

} // namespace velmora::tool
