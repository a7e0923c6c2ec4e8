// Finding image files and dispatching them to a loader.
#include "render/ImageLoaders.h"

#include <algorithm>

#include "file/FileFactory.h"
#include "file/FileName.h"
#include "file/WholeFile.h"
#include "render/Jpg.h"
#include "render/Png.h"
#include "render/PsdLoader.h"

namespace velmora {

namespace {
// Views the read bytes without copying them, so the span is valid only while `data` lives.
std::span<const std::uint8_t> Bytes(const CMemory& data) {
    return {data.Data(), data.Size()};
}
} // namespace

// The factory is captured by value, so the reader keeps it alive. Short-circuiting means Open runs
// only on a file that was made, and ReadToEnd runs only after a successful Open, with
// kMaxImageFileBytes as its limit.
CImageLoaders::CFileReader CImageLoaders::FactoryReader(std::shared_ptr<CFileFactory> factory) {
    return [factory](const std::string& name, CMemory& outData) {
        const std::shared_ptr<CFile> file = factory->Create();
        return !file || file->Open(name) || ReadToEnd(*file, outData, kMaxImageFileBytes);
    };
}

std::shared_ptr<CImageLoaders> CImageLoaders::MakeDefault(CFileReader reader) {
    if (!reader)
        reader = FactoryReader(std::make_shared<CVelmoraPackFileFactory>());
    auto chain = std::make_shared<CImageLoaders>(std::move(reader));
    chain->AddLoader(std::make_shared<CPng>());
    chain->AddLoader(std::make_shared<CJpg>());
    chain->AddLoader(std::make_shared<CPsdLoader>());
    return chain;
}

// Duplicates are judged by pointer identity, so the same loader object is tried at most once in
// each pass over the chain.
void CImageLoaders::AddLoader(const std::shared_ptr<IImageLoader>& loader) {
    if (loader && std::find(m_loaders.begin(), m_loaders.end(), loader) == m_loaders.end())
        m_loaders.push_back(loader);
}

std::string CImageLoaders::ExtensionOf(const std::string& name) {
    // Split by character at the backslash, so that a Shift_JIS trail byte is never taken for one; a dot before a
    // later slash belongs to a folder.
    const std::string extension = CFileName(name, '\\').Extension();
    // For "dir.v/pic", the extension found is "v/pic", and the '/' shows the dot belongs to a
    // folder, so the result is empty.
    return extension.find('/') == std::string::npos ? extension : std::string();
}

// Returns at the first loader that succeeds. An empty chain or a chain where every loader fails
// gives true. A failed loader may leave the surface in any valid state, and the next loader
// recreates it.
bool CImageLoaders::Load(ISurface& surface, std::span<const std::uint8_t> data) {
    for (const auto& loader : m_loaders)
        if (!loader->Load(surface, data))
            return false;
    return true;
}

bool CImageLoaders::Load(ISurface& surface, const std::string& name) {
    // With no reader, no file can be found.
    if (!m_reader)
        return true;
    CMemory data;
    std::vector<std::string> extensions;
    // The exact name read. Loaders listing the name's extension go first, in chain order, and each
    // is recorded so the content pass below does not try it again. The match is case-sensitive.
    if (!m_reader(name, data)) {
        const std::string extension = ExtensionOf(name);
        std::vector<const IImageLoader*> tried;
        if (!extension.empty()) {
            for (const auto& loader : m_loaders) {
                loader->GetExtensions(extensions);
                if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                    continue;
                if (!loader->Load(surface, Bytes(data)))
                    return false;
                tried.push_back(loader.get());
            }
        }
        // Content decides when the extension lies (a JPEG saved as .png).
        for (const auto& loader : m_loaders)
            if (std::find(tried.begin(), tried.end(), loader.get()) == tried.end() &&
                !loader->Load(surface, Bytes(data)))
                return false;
        // Every loader has failed on these bytes.
        return true;
    }
    // The exact name could not be read, so each loader's extensions are appended in chain order
    // ("bg" gives "bg.png", then "bg.jpg", …). A file found this way goes only to the loader that
    // listed its extension. A found file that fails to decode does not end the search.
    for (const auto& loader : m_loaders) {
        loader->GetExtensions(extensions);
        for (const std::string& extension : extensions) {
            if (m_reader(name + "." + extension, data))
                continue;
            if (!loader->Load(surface, Bytes(data)))
                return false;
        }
    }
    return true;
}

} // namespace velmora
