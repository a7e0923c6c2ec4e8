// Start-up of the engine process.
#include "app/Startup.h"

#include "app/Game.h"
#include "app/GameLocation.h"
#include "app/OptionCheck.h"
#include "app/SaveDirectory.h"
#include "app/Settings.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/PackFile.h"
#include "file/TextConvert.h"

#include <cstdio>
#include <filesystem>

namespace velmora {

// Preview is checked first, so a map with both p and s still exits. A map with neither p nor s, in
// either case, asks for the title. Only s or S without p runs the saver.
EStartupOutcome ScreenSaverOutcome(const CommandLineMap& arguments) {
    if (arguments.count("p") || arguments.count("P"))
        return EStartupOutcome::Exit;
    if (!arguments.count("s") && !arguments.count("S"))
        return EStartupOutcome::ShowSaverTitle;
    return EStartupOutcome::Run;
}

namespace {

// Files named on the command line are meant from where the engine was started; the game folder becomes the
// current directory later.
void AnchorFileArguments(CommandLineMap& arguments) {
    // These values name files from the starting directory. They must be made absolute now, before
    // current_path changes below. An empty value is skipped, and a path that cannot be resolved is
    // left as it was.
    for (const char* key : {"input", "log", "dumpstate", "soundout", "savedir"}) {
        const auto it = arguments.find(key);
        if (it == arguments.end() || it->second.empty())
            continue;
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(it->second, error);
        if (!error)
            it->second = absolute.string();
    }
}

} // namespace

EStartupOutcome PrepareProcess(const std::vector<std::string>& arguments, const std::string& executablePath,
                               CDynamicVariables& store, CStartupState& outState) {
    outState.arguments = ParseCommandLine(JoinArguments(arguments), EngineCommandLineSyntax());
    AnchorFileArguments(outState.arguments);
    // The raw arguments are scanned because the parsed map holds only one value per key. The last
    // anchored value then replaces the map's entry, so both hold the same absolute name.
    for (const std::string& value : OptionValues(arguments, "screenshot"))
        outState.screenshots.push_back(AnchorScreenshot(value));
    if (!outState.screenshots.empty())
        outState.arguments["screenshot"] = outState.screenshots.back();
    // The map is stored after anchoring, so scripts that read ApplicationArguments see absolute
    // file names.
    store.SetStringMap("ApplicationArguments", outState.arguments);

    // Directory lookup works in UTF-8. ReadSettings later picks the game's real character code.
    SetProcessCharCode(kCharCodeUtf8);
    outState.executablePath = executablePath;
    outState.gameDataPath = FindGameDirectory(outState.arguments, executablePath);
    if (outState.gameDataPath.empty())
        return EStartupOutcome::NoGame;
    std::error_code error;
    // system.ini and the main archive are found relative to the current directory. A directory
    // that cannot be entered counts as no game.
    std::filesystem::current_path(outState.gameDataPath, error);
    if (error)
        return EStartupOutcome::NoGame;

    outState.mainArchive = SettleMainArchive(outState.gameDataPath, executablePath);
    // The archive path is set before ReadSettings, which reads system.ini through the
    // archive-aware layer.
    CPackFile::SetMainArchivePath(outState.mainArchive);
    ReadSettings(store);

    // Paths travel inside the engine in the game's character code.
    if (GetProcessCharCode() == kCharCodeShiftJis) {
        outState.executablePath = Utf8ToSjis(outState.executablePath);
        outState.gameDataPath = Utf8ToSjis(outState.gameDataPath);
        outState.mainArchive = Utf8ToSjis(outState.mainArchive);
        CPackFile::SetMainArchivePath(outState.mainArchive);
    }
    store.SetString("ApplicationPath", outState.executablePath);
    store.SetString("GameDataPath", outState.gameDataPath);

    // The screen-saver check comes before the save directory is settled, so Exit and
    // ShowSaverTitle create no save folders.
    if (store.GetBool("ini.ScreenSaver")) {
        const EStartupOutcome saver = ScreenSaverOutcome(outState.arguments);
        if (saver != EStartupOutcome::Run)
            return saver;
    }

    std::string savePath = store.GetString("ini.SavePath");
    const int csidl = store.GetInt("ini.SavePathCSIDL");
    std::string base = outState.gameDataPath;
    // SettleSaveDirectory may create directories, so it gets UTF-8 paths.
    if (GetProcessCharCode() == kCharCodeShiftJis) {
        // The save directory is built at the system boundary in UTF-8 and brought back to the game's code.
        base = SjisToUtf8(base);
        savePath = SjisToUtf8(savePath);
    }
    outState.saveDataPath = SettleSaveDirectory(base, savePath, csidl);
    // Tests and authors keep a run's save files away from the player's.
    if (const auto dir = outState.arguments.find("savedir"); dir != outState.arguments.end() && !dir->second.empty())
        outState.saveDataPath = dir->second;
    // The final path is converted once, whichever source it came from.
    if (GetProcessCharCode() == kCharCodeShiftJis)
        outState.saveDataPath = Utf8ToSjis(outState.saveDataPath);
    store.SetString("SaveDataPath", outState.saveDataPath);
    return EStartupOutcome::Run;
}

int RunVelmora(int argc, char** argv) {
    // The program name is dropped. With argc of 0 the vector is empty rather than starting past
    // argv.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // A mistyped option or game folder must not quietly play something else, or play forever.
    if (AsksForHelp(arguments)) {
        std::fputs(EngineUsage().c_str(), stdout);
        return 0;
    }
    std::string refusal;
    // CheckEngineOptions returns true when it refuses, with the reason in refusal.
    if (CheckEngineOptions(arguments, ExecutablePath(), refusal)) {
        std::fprintf(stderr, "velmora: %s\nusage: velmora [GAME_DIR] [options] (velmora -help lists them)\n",
                     refusal.c_str());
        return 1;
    }
    // The store is the process-wide instance. It is released below on every outcome, after RunGame
    // has returned.
    CDynamicVariables& store = CDynamicVariables::Instance();
    CStartupState state;
    const EStartupOutcome outcome = PrepareProcess(arguments, ExecutablePath(), store, state);
    int status = 0;
    switch (outcome) {
    case EStartupOutcome::NoGame:
        std::fprintf(stderr, "velmora: no game found (give a game directory, or install the demo game)\n");
        status = 1;
        break;
    case EStartupOutcome::ShowSaverTitle:
        std::fprintf(stderr, "%s\n", store.GetString("ini.ScreenSaverTitle").c_str());
        break;
    case EStartupOutcome::Exit:
        break;
    case EStartupOutcome::Run:
        status = RunGame(state, store);
        break;
    }
    CDynamicVariables::Release();
    return status;
}

} // namespace velmora
