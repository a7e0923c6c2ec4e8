// The memory surface used by the software renderer and the image loaders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/ISurface.h"

namespace velmora {

class CSurface : public ISurface {
public:
    CSurface() = default;
    ~CSurface() override;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    [[nodiscard]] bool Create(int width, int height, int format, bool renderTarget) override;
    // A new size in the same format, keeping the pixel memory when it holds the new size: the pixels are then what
    // that memory held (in rows of the new pitch), for a caller that writes them all anew and would only waste a
    // clearing. True, and the surface empty, when the size cannot be had.
    [[nodiscard]] bool Reshape(int width, int height);
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    int GetFormat() const override { return m_format; }
    bool IsRenderTarget() const override { return m_renderTarget; }
    int GetTextureWidth() const override { return m_width; }
    int GetTextureHeight() const override { return m_height; }
    int GetBytesPerPixel() const override { return BytesPerPixelOf(m_format); }
    int GetPitch() const override { return m_width * GetBytesPerPixel(); }
    std::size_t GetByteSize() const override {
        return std::size_t(GetBytesPerPixel()) * std::size_t(m_width) * std::size_t(m_height);
    }
    void Lock() override {}
    void Unlock() override {}
    // Counts as a change of the scene: the caller may write the line.
    std::uint8_t* GetLine(int y) override;
    int GetPixel(TPoint<int> point) override;
    void Fill(std::uint32_t value) override;
    void Clear() override;
    void Economize() override {}
    void Reserved() override {}

protected:
    // Lets a subclass (the software frame buffer) supply the pixel memory.
    virtual std::uint8_t* Pixels() { return m_pixels.get(); }
    bool HasPixels() const { return m_pixels != nullptr; }

private:
    struct CFreePixels {
        void operator()(std::uint8_t* pixels) const;
    };

    // A line for reading, which does not count as a change.
    std::uint8_t* LineAt(int y);

    int m_width = 0;
    int m_height = 0;
    int m_format = kFormatAlpha;
    bool m_renderTarget = false;
    // From calloc, not a zero-filled vector: the system hands large blocks over as zero pages that cost nothing until
    // written, so the unused part of a glyph atlas or a picture about to be decoded is never cleared by hand.
    std::unique_ptr<std::uint8_t[], CFreePixels> m_pixels;
    std::size_t m_capacity = 0; // bytes the memory holds, which a smaller reshape keeps
    std::size_t m_reserved = 0; // bytes held from the surface budget
};

} // namespace velmora
