// CSoundLoaders: the loader chain that opens a sound by name: the exact name first (by extension, then by
// content), then the name with each loader's extensions appended.
#pragma once

#include "sound/ISoundLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CFileFactory;

class CSoundLoaders : public ISoundLoader {
public:
    explicit CSoundLoaders(std::shared_ptr<CFileFactory> files) : m_files(std::move(files)) {}

    // The engine's chain: Vorbis first, then WAVE, reading through `files` (the engine's pack files when null).
    static std::shared_ptr<CSoundLoaders> MakeDefault(std::shared_ptr<CFileFactory> files = nullptr);

    void GetExtensions(std::vector<std::string>& outExtensions) const override { outExtensions.clear(); }
    // Offers an open file to every loader in order (content decides); true when none accepts it.
    [[nodiscard]] bool Load(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file) override;
    // Finds and opens the sound called `name`; true on failure with `out` empty.
    [[nodiscard]] bool Load(std::shared_ptr<ISound>& out, const std::string& name);
    // Appends unless the same loader is already there; true only for an empty pointer.
    bool AddLoader(const std::shared_ptr<ISoundLoader>& loader);
    const std::vector<std::shared_ptr<ISoundLoader>>& GetLoaders() const { return m_loaders; }

private:
    // Offers the file to every loader from `start`; true when none accepts it.
    [[nodiscard]] bool Sniff(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file, std::int64_t start);
    // Offers the file to one loader from the position it was opened at.
    [[nodiscard]] bool Offer(ISoundLoader& loader, std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file,
                             std::int64_t start);

    std::shared_ptr<CFileFactory> m_files;
    std::vector<std::shared_ptr<ISoundLoader>> m_loaders;
};

} // namespace velmora
