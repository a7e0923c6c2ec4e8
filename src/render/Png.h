// PNG reading and writing through libpng.
#pragma once

#include <map>

#include "render/IImageLoader.h"

namespace velmora {

using CPngText = std::map<std::string, std::string>;

class CPng : public IImageLoader {
public:
    void GetExtensions(std::vector<std::string>& outExtensions) const override;
    [[nodiscard]] bool Load(ISurface& surface, std::span<const std::uint8_t> data) override;

    // Encodes the surface (any of the three formats) with uncompressed text chunks; true on failure.
    [[nodiscard]] static bool SaveWithText(ISurface& surface, const CPngText& text, std::vector<std::uint8_t>& outPng);
    [[nodiscard]] static bool Save(ISurface& surface, std::vector<std::uint8_t>& outPng) {
        return SaveWithText(surface, {}, outPng);
    }

    // Keyword -> text of the text chunks of the last image read.
    const CPngText& GetText() const { return m_text; }

private:
    CPngText m_text;
};

} // namespace velmora
