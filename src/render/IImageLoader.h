// An image decoder: fills a surface from the bytes of one image file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class ISurface;

class IImageLoader {
public:
    virtual ~IImageLoader() = default;
    // The file-name extensions this loader is tried first for, in order.
    virtual void GetExtensions(std::vector<std::string>& outExtensions) const = 0;
    // Recreates the surface at the image's size and fills it; true on failure, and the surface is then in an
    // unspecified but valid state.
    [[nodiscard]] virtual bool Load(ISurface& surface, std::span<const std::uint8_t> data) = 0;
};

} // namespace velmora
