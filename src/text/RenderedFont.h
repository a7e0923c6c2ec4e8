// Font source over pre-rendered glyph images in .rft files named face + "_" + size + ".rft".
#pragma once

#include <string>
#include <vector>

#include "text/Font.h"
#include "text/GlyphImage.h"
#include "text/RenderedFontFile.h"

namespace velmora {

class CRenderedFont : public CFont {
public:
    [[nodiscard]] bool Open(const std::string& face, int charSet, int size, bool bold, bool italic,
                            bool monochrome) override;
    [[nodiscard]] bool GetGlyph(std::uint32_t code, CGlyph& outGlyph) override;

    bool IsColor() const { return m_color32; }

private:
    std::string m_fileName;
    bool m_color32 = false;
    CRenderedFontFile m_file;
    CDecodedImage m_image;
    std::vector<std::uint8_t> m_coverage;
};

} // namespace velmora
