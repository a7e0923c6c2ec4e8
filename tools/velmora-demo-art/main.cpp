// velmora-demo-art OUT_DIR: draws the demo game's pictures into OUT_DIR (image/ and rule/ below it).
#include "Pictures.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    using namespace velmora::art;
    // The program expects exactly one argument, the output folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-art OUT_DIR\n");
        return 1;
    }
    const std::filesystem::path out = argv[1];
    int failures = 0;
    // Each drawing function renders all of its pictures before any of them is saved.
    for (auto draw : {DrawBackgrounds, DrawCharacters, DrawInterface, DrawRules}) {
        for (const CPicture& picture : draw()) {
            const std::filesystem::path path = out / picture.name;
            std::error_code error;
            // Creates folders such as OUT_DIR/image first; the error_code form reports failure
            // without throwing.
            std::filesystem::create_directories(path.parent_path(), error);
            // Save returns true on failure. A failure is counted and the loop goes on, so the
            // other files are still written.
            if (error || picture.canvas.Save(path.string())) {
                std::fprintf(stderr, "velmora-demo-art: cannot write %s\n", path.c_str());
                ++failures;
            }
        }
    }
    // The exit status is 1 if any file failed.
    return failures ? 1 : 0;
}
