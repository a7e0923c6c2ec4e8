// The image loader chain: finds an image file (also when its name has no extension) and picks the loader by
// extension first and then by content.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "file/Memory.h"
#include "render/IImageLoader.h"

namespace velmora {

class CFileFactory;

// Larger files are not images this engine could show (the pixel budget is 256 MiB).
inline constexpr std::int64_t kMaxImageFileBytes = std::int64_t(512) << 20;

class CImageLoaders : public IImageLoader {
public:
    // Reads the whole named file; true when it cannot be opened or read.
    using CFileReader = std::function<bool(const std::string& name, CMemory& outData)>;

    CImageLoaders() = default;
    explicit CImageLoaders(CFileReader reader) : m_reader(std::move(reader)) {}

    // The chain of this engine: PNG, JPEG, PSD in that order. Without a reader, files are read through the
    // engine's file layer (loose files, pack archives, aliases).
    static std::shared_ptr<CImageLoaders> MakeDefault(CFileReader reader = {});
    // A reader that opens files made by the factory.
    static CFileReader FactoryReader(std::shared_ptr<CFileFactory> factory);

    void GetExtensions(std::vector<std::string>& outExtensions) const override { outExtensions.clear(); }
    // Tries every loader in chain order on bytes already read.
    [[nodiscard]] bool Load(ISurface& surface, std::span<const std::uint8_t> data) override;
    // Finds the file by name through the reader and loads it; true on failure.
    [[nodiscard]] bool Load(ISurface& surface, const std::string& name);

    // Appends unless already present.
    void AddLoader(const std::shared_ptr<IImageLoader>& loader);
    const std::vector<std::shared_ptr<IImageLoader>>& GetLoaders() const { return m_loaders; }
    void SetReader(CFileReader reader) { m_reader = std::move(reader); }

    // The text after the last "." of the final path element ("/" and "\" separate elements); empty when none.
    static std::string ExtensionOf(const std::string& name);

private:
    CFileReader m_reader;
    std::vector<std::shared_ptr<IImageLoader>> m_loaders;
};

} // namespace velmora
