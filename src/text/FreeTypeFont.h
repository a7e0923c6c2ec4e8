// Font source over font files of the game, rasterised with FreeType; the face name is the file name.
#pragma once

#include <memory>
#include <string>

#include "text/Font.h"
#include "text/FreeTypeFace.h"

namespace velmora {

class CFreeTypeFont : public CFont {
public:
    [[nodiscard]] bool Open(const std::string& face, int charSet, int size, bool bold, bool italic,
                            bool monochrome) override;
    [[nodiscard]] bool GetGlyph(std::uint32_t code, CGlyph& outGlyph) override;

private:
    std::shared_ptr<CFreeTypeFace> m_face;
    std::string m_faceName;
    CCoverageBitmap m_bitmap;
};

} // namespace velmora
