// Font source over the fonts installed in the system (fontconfig), rasterised with FreeType. A face the system
// does not have is served by the Japanese-capable face fontconfig substitutes for its name.
#pragma once

#include <memory>
#include <string>

#include "text/Font.h"
#include "text/FreeTypeFace.h"
#include "text/InstalledFonts.h"

namespace velmora {

// fontconfig is started by the first Open, so a game that names its own font files never pays for it.
class CSystemFont : public CFont {
public:
    [[nodiscard]] bool Open(const std::string& face, int charSet, int size, bool bold, bool italic,
                            bool monochrome) override;
    [[nodiscard]] bool GetGlyph(std::uint32_t code, CGlyph& outGlyph) override;

    // The installed face serving the current font (for reports and tests).
    const CInstalledFace& ServingFace() const { return m_installed; }

private:
    std::shared_ptr<CFreeTypeFace> m_face;
    CInstalledFace m_installed;
    std::string m_faceName;
    bool m_bold = false;
    bool m_italic = false;
    bool m_embolden = false;
    bool m_oblique = false;
    CCoverageBitmap m_bitmap;
};

} // namespace velmora
