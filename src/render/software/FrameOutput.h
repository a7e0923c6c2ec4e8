// Where the software renderer's frame buffer goes: the window of the platform layer, or memory in headless runs.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

class IFrameOutput {
public:
    virtual ~IFrameOutput() = default;
    // The client area's size in pixels (0 when the window has none, for example while minimised).
    virtual void GetClientSize(int& outWidth, int& outHeight) const = 0;
    virtual bool IsMinimized() const = 0;
    virtual void Restore() = 0;
    // Shows a 32-bit frame (bytes B, G, R, A; the alpha byte is not shown) at the top-left of the client area.
    virtual void Present(const std::uint8_t* pixels, int width, int height, int pitch) = 0;
};

// A headless output of a fixed size that keeps a copy of the last presented frame.
class CMemoryFrameOutput : public IFrameOutput {
public:
    CMemoryFrameOutput(int width, int height) : m_width(width), m_height(height) {}

    void GetClientSize(int& outWidth, int& outHeight) const override {
        outWidth = m_width;
        outHeight = m_height;
    }
    bool IsMinimized() const override { return false; }
    void Restore() override {}
    void Present(const std::uint8_t* pixels, int width, int height, int pitch) override {
        m_frame.assign(pixels, pixels + std::size_t(height) * std::size_t(pitch));
        m_frameWidth = width;
        m_frameHeight = height;
        ++m_presents;
    }

    const std::vector<std::uint8_t>& GetFrame() const { return m_frame; }
    int GetFrameWidth() const { return m_frameWidth; }
    int GetFrameHeight() const { return m_frameHeight; }
    int GetPresentCount() const { return m_presents; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_frame;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_presents = 0;
};

} // namespace velmora
