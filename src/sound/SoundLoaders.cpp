// Finding sound files by name and choosing the decoder.
#include "sound/SoundLoaders.h"

#include "file/CharCode.h"
#include "file/FileFactory.h"
#include "sound/ISound.h"
#include "sound/VorbisLoader.h"
#include "sound/WaveLoader.h"

#include <algorithm>

namespace velmora {

namespace {

// The text after the last "." of the last path element ("/" and "\" separate elements); empty when none. Scanned
// by character, so a Shift_JIS trail byte is never taken for a backslash.
std::string ExtensionOf(const std::string& name) {
    const int code = GetProcessCharCode();
    const std::size_t slash = FindLastSingleByte(name, '/', code);
    const std::size_t backslash = FindLastSingleByte(name, '\\', code);
    const std::size_t dot = FindLastSingleByte(name, '.', code);
    const auto after = [dot](std::size_t separator) { return separator == std::string::npos || dot > separator; };
    if (dot == std::string::npos || !after(slash) || !after(backslash))
        return {};
    return name.substr(dot + 1);
}

} // namespace

std::shared_ptr<CSoundLoaders> CSoundLoaders::MakeDefault(std::shared_ptr<CFileFactory> files) {
    if (!files)
        files = std::make_shared<CVelmoraPackFileFactory>();
    auto chain = std::make_shared<CSoundLoaders>(std::move(files));
    chain->AddLoader(std::make_shared<CVorbisLoader>());
    chain->AddLoader(std::make_shared<CWaveLoader>());
    return chain;
}

bool CSoundLoaders::AddLoader(const std::shared_ptr<ISoundLoader>& loader) {
    if (!loader)
        return true;
    if (std::find(m_loaders.begin(), m_loaders.end(), loader) == m_loaders.end())
        m_loaders.push_back(loader);
    return false;
}

bool CSoundLoaders::Offer(ISoundLoader& loader, std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file,
                          std::int64_t start) {
    // A loader that refused the file may have left it anywhere, and a Vorbis stream is parsed from the current
    // position: every offer starts where the file was opened.
    if (file->Seek(start, CFile::kSeekSet) != 0)
        return true;
    return loader.Load(out, file);
}

bool CSoundLoaders::Load(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file) {
    return Sniff(out, file, file ? file->Tell() : -1);
}

bool CSoundLoaders::Sniff(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file, std::int64_t start) {
    out.reset();
    if (start < 0)
        return true;
    for (const auto& loader : m_loaders)
        if (!Offer(*loader, out, file, start))
            return false;
    out.reset();
    return true;
}

bool CSoundLoaders::Load(std::shared_ptr<ISound>& out, const std::string& name) {
    out.reset();
    if (!m_files)
        return true;
    std::vector<std::string> extensions;
    const std::shared_ptr<CFile> file = m_files->Create();
    if (file && !file->Open(name)) {
        const std::int64_t start = file->Tell();
        const std::string extension = ExtensionOf(name);
        if (!extension.empty() && start >= 0) {
            for (const auto& loader : m_loaders) {
                loader->GetExtensions(extensions);
                if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end() &&
                    !Offer(*loader, out, file, start))
                    return false;
            }
        }
        // The extension may lie or be unknown: content decides.
        if (!Sniff(out, file, start))
            return false;
    }
    for (const auto& loader : m_loaders) {
        loader->GetExtensions(extensions);
        for (const std::string& candidate : extensions) {
            const std::shared_ptr<CFile> other = m_files->Create();
            if (!other || other->Open(name + "." + candidate))
                continue;
            if (!loader->Load(out, other))
                return false;
        }
    }
    out.reset();
    return true;
}

} // namespace velmora
