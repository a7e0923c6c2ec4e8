// Photoshop files: the merged RGB image, 8 bits per channel, raw or PackBits, with un-matting of its alpha.
#pragma once

#include "render/IImageLoader.h"

namespace velmora {

class CPsdLoader : public IImageLoader {
public:
    void GetExtensions(std::vector<std::string>& outExtensions) const override;
    [[nodiscard]] bool Load(ISurface& surface, std::span<const std::uint8_t> data) override;

    // Half-transparent pixels are stored matted against white; un-matting restores their colour.
    void SetUnmatte(bool unmatte) { m_unmatte = unmatte; }

private:
    bool m_unmatte = true;
};

} // namespace velmora
