// The glyph renderer of a text layer: tries its font sources in order and hands out glyph images from the
// process-wide glyph cache, rasterising each glyph once per face, size, style and colours into atlas pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "text/Font.h"

namespace velmora {

class CFontRenderer {
public:
    // Bits of the style byte (the top byte of a glyph's cache word).
    enum EFlag : std::uint8_t {
        kFlagBold = 1,
        kFlagItalic = 2,
        kFlagUnderline = 4,
        kFlagStrikeout = 8,
        kFlagShadow = 16,
        kFlagOutline = 32,
    };

    // A rectangle of a shared surface; right and bottom are inclusive. Empty when there is no surface.
    class CClippedSurface {
    public:
        CClippedSurface() = default;
        CClippedSurface(std::shared_ptr<ISurface> surface, float left, float top, float width, float height)
            : m_surface(std::move(surface)), m_left(left), m_top(top), m_width(width), m_height(height) {}
        bool Empty() const { return !m_surface; }
        const std::shared_ptr<ISurface>& Surface() const { return m_surface; }
        float Left() const { return m_left; }
        float Top() const { return m_top; }
        float Width() const { return m_width; }
        float Height() const { return m_height; }
        float Right() const { return m_left + m_width - 1; }
        float Bottom() const { return m_top + m_height - 1; }

    private:
        std::shared_ptr<ISurface> m_surface;
        float m_left = 0;
        float m_top = 0;
        float m_width = 0;
        float m_height = 0;
    };

    // Packs cells row by row into pages; a full page is replaced by a new one of the same size.
    class CAtlas {
    public:
        static constexpr int kPageSide = 512;

        explicit CAtlas(std::shared_ptr<IGraphicsRenderer> graphics, int width = kPageSide, int height = kPageSide)
            : m_graphics(std::move(graphics)), m_width(width), m_height(height) {}
        // Finds room for a cell; true when no page can be made.
        [[nodiscard]] bool Allocate(int width, int height, std::shared_ptr<ISurface>& outPage, int& outX, int& outY);
        const std::shared_ptr<ISurface>& Page() const { return m_page; }

    private:
        [[nodiscard]] bool NewPage();

        std::shared_ptr<IGraphicsRenderer> m_graphics;
        int m_width;
        int m_height;
        std::shared_ptr<ISurface> m_page;
        int m_x = 0;
        int m_y = 0;
        int m_rowHeight = 0;
    };

    // `graphics` makes the atlas surfaces; without one they are memory surfaces.
    CFontRenderer(std::vector<std::shared_ptr<CFont>> fonts, std::shared_ptr<IGraphicsRenderer> graphics);

    // Selects the face in the first source that serves it; true when none does.
    [[nodiscard]] bool SetFont(const std::string& face, int size, bool bold, bool italic, bool underline,
                               bool strikeout);
    // The 16-bit code of the character at the start of `text` (the first UTF-16 unit under UTF-8); 0 for no text.
    std::uint16_t DecodeChar(std::string_view text) const;
    CClippedSurface RenderGlyph(std::uint16_t code, std::uint32_t color, std::uint32_t shadowColor,
                                std::uint32_t outlineColor);

    int GetCharacterCode() const { return m_charCode; }
    void SetCharacterCode(int code);
    // Text layers switch the effects directly before rendering a block's glyphs.
    void SetShadow(bool on) { SetFlag(kFlagShadow, on); }
    void SetOutline(bool on) { SetFlag(kFlagOutline, on); }
    std::uint8_t GetFlags() const { return m_flags; }
    const std::string& GetFace() const { return m_face; }
    std::uint8_t GetSize() const { return m_size; }
    const std::shared_ptr<CFont>& GetCurrentFont() const { return m_current; }
    const std::vector<std::shared_ptr<CFont>>& GetFonts() const { return m_fonts; }

    // The font list for a message layer: game font files, pre-rendered fonts, installed fonts.
    static std::vector<std::shared_ptr<CFont>> MakeDefaultFonts();
    // A cleared 32-bit surface from the graphics renderer (a memory surface without one); null on failure.
    static std::shared_ptr<ISurface> MakeSurface(IGraphicsRenderer* graphics, int width, int height);

private:
    void SetFlag(std::uint8_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

    std::vector<std::shared_ptr<CFont>> m_fonts;
    std::shared_ptr<IGraphicsRenderer> m_graphics;
    std::shared_ptr<CFont> m_current;
    int m_charCode;
    std::string m_face;
    std::uint8_t m_size = 0;
    std::uint8_t m_flags = 0;
};

} // namespace velmora
