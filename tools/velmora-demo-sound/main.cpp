// velmora-demo-sound OUT_DIR: synthesises the demo game's music, button sounds and voice into OUT_DIR/sound/.
#include "Sounds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Exits 1 when any sound file could not be written, but keeps writing the others after a failure.
int main(int argc, char** argv) {
    using namespace velmora::demosound;
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-sound OUT_DIR\n");
        return 1;
    }
    const std::filesystem::path out = argv[1];
    int failures = 0;
    // Runs the three makers in turn; each returns a list of sounds, and each sound's name is a
    // path relative to OUT_DIR.
    for (auto make : {MakeMusic, MakeEffects, MakeVoice}) {
        for (const CSoundFile& sound : make()) {
            const std::filesystem::path path = out / sound.name;
            std::error_code error;
            // Directory errors are kept in error rather than thrown, so the write is still tried
            // and the failure is reported below.
            std::filesystem::create_directories(path.parent_path(), error);
            std::ofstream file(path, std::ios::binary);
            file.write(reinterpret_cast<const char*>(sound.bytes.data()),
                       static_cast<std::streamsize>(sound.bytes.size()));
            // A sound with no bytes is counted as a failure even though its empty file was
            // written.
            if (error || sound.bytes.empty() || !file) {
                std::fprintf(stderr, "velmora-demo-sound: cannot write %s\n", path.c_str());
                ++failures;
            }
        }
    }
    return failures ? 1 : 0;
}
