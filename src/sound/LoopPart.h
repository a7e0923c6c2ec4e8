// The intro-and-loop convention: a sound file whose name ends in "_a" is followed by its companion ending in "_b",
// and looping repeats only the companion.
#pragma once

#include "file/File.h"
#include "sound/ISound.h"

#include <memory>
#include <optional>
#include <string>

namespace velmora {

// The companion's name for a file named `name`: folder + stem without "_a" + "_b." + extension; none when the
// stem does not end in "_a".
std::optional<std::string> LoopPartName(const std::string& name, int charCode);

// Opens the companion of `file` through a new file of the same kind as a TSound; null when there is none or it
// cannot be opened.
template <typename TSound> std::shared_ptr<ISound> OpenLoopPart(const CFile& file) {
    const std::optional<std::string> name = LoopPartName(file.Name(), file.GetCharCode());
    if (!name)
        return nullptr;
    const std::shared_ptr<CFile> companion = file.Clone(false);
    if (!companion || companion->Open(*name))
        return nullptr;
    auto sound = std::make_shared<TSound>();
    if (sound->Open(companion))
        return nullptr;
    return sound;
}

} // namespace velmora
