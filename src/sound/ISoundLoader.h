// A sound decoder's loader: claims file extensions and opens a fresh sound object on a file.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CFile;
class ISound;

class ISoundLoader {
public:
    virtual ~ISoundLoader() = default;
    // Clears the list and appends the extensions (without the dot) this loader claims, in order.
    virtual void GetExtensions(std::vector<std::string>& outExtensions) const = 0;
    // Opens a new sound on `file` into `out`; true on failure, with `out` left empty.
    [[nodiscard]] virtual bool Load(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file) = 0;
};

// The loader of one sound class with its extensions.
template <typename TSound> class TSoundLoader : public ISoundLoader {
public:
    explicit TSoundLoader(std::vector<std::string> extensions) : m_extensions(std::move(extensions)) {}

    void GetExtensions(std::vector<std::string>& outExtensions) const override { outExtensions = m_extensions; }
    [[nodiscard]] bool Load(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file) override {
        out.reset();
        auto sound = std::make_shared<TSound>();
        if (sound->Open(file))
            return true;
        out = std::move(sound);
        return false;
    }

private:
    std::vector<std::string> m_extensions;
};

} // namespace velmora
