// JPEG decoding through libjpeg-turbo, straight into 4-byte B, G, R pixels, with an optional separate alpha image.
#pragma once

#include "render/IImageLoader.h"

namespace velmora {

class CJpg : public IImageLoader {
public:
    void GetExtensions(std::vector<std::string>& outExtensions) const override;
    [[nodiscard]] bool Load(ISurface& surface, std::span<const std::uint8_t> data) override;

    // Colour image -> format 1, or format 2 with the alpha image's gray values as alpha (the alpha image must
    // have the same size); a grayscale image without alpha -> format 0. True on failure.
    [[nodiscard]] bool Decode(ISurface& surface, std::span<const std::uint8_t> data,
                              std::span<const std::uint8_t> alpha = {});

private:
    // Reused between images; only grows.
    std::vector<std::uint8_t> m_alpha;
};

} // namespace velmora
