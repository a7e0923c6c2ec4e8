// Finding the game-data directory and the main archive.
#include "app/GameLocation.h"

#include "file/PackFile.h"

#include <filesystem>
#include <fstream>

namespace velmora {

namespace fs = std::filesystem;

namespace {

bool CanOpenPlain(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The regular-file check refuses directories and other non-files even when the stream opens.
    return in.good() && fs::is_regular_file(path);
}

fs::path ArchiveNamedAfter(const std::string& dir, const std::string& executablePath) {
    // The executable's stem takes the extension .pfs: an executable game.exe gives dir/game.pfs,
    // and one named game with no extension gives the same.
    return fs::path(dir) / (fs::path(executablePath).stem().string() + ".pfs");
}

bool HasAppendedArchive(const std::string& executablePath) {
    // An empty path is never mounted; otherwise the executable is mounted as a pack just to see
    // whether it carries one.
    return !executablePath.empty() && CPackFile().Mount(executablePath) != nullptr;
}

} // namespace

bool HoldsGame(const std::string& dir, const std::string& executablePath) {
    const fs::path base(dir);
    return CanOpenPlain(base / "system.ini") || CanOpenPlain(base / "main.iet") || CanOpenPlain(base / "root.pfs") ||
           CanOpenPlain(ArchiveNamedAfter(dir, executablePath));
}

std::string FindGameDirectory(const CommandLineMap& args, const std::string& executablePath) {
    std::error_code error;
    // The positional argument keyed "0" wins when it is a directory; filesystem errors go to the
    // error code instead of throwing.
    if (const auto first = args.find("0"); first != args.end() && fs::is_directory(first->second, error))
        return fs::absolute(first->second, error).lexically_normal().string();

    const fs::path exeDir = fs::path(executablePath).parent_path();
    if (!exeDir.empty() && (HoldsGame(exeDir.string(), executablePath) || HasAppendedArchive(executablePath)))
        return exeDir.string();

    // The first of the two demo paths that is a directory wins; canonical resolves the ".." of the
    // installed layout.
    for (const fs::path& demo : {exeDir / "games" / "demo", exeDir / ".." / "share" / "velmora" / "games" / "demo"}) {
        if (fs::is_directory(demo, error))
            return fs::canonical(demo, error).string();
    }
    return std::string();
}

std::string SettleMainArchive(const std::string& gameDir, const std::string& executablePath) {
    // The named archive beats root.pfs, and the executable itself is the last resort without being
    // checked.
    const fs::path named = ArchiveNamedAfter(gameDir, executablePath);
    if (CanOpenPlain(named))
        return named.string();
    const fs::path root = fs::path(gameDir) / "root.pfs";
    if (CanOpenPlain(root))
        return root.string();
    return executablePath;
}

} // namespace velmora
