// Lookup tables of the drawing passes.
#include "render/gl/PassTables.h"

#include "render/software/RuleMask.h"

#include <cstdint>
#include <vector>

namespace velmora {

namespace {

// Creates a single-level texture on the active unit and leaves it bound there; with level 0 only
// and nearest filtering, the texture is complete without mipmaps and every lookup returns a stored
// entry unblended.
unsigned MakeTexture(const CGlFunctions& gl, GLint internal, int width, int height, GLenum layout, GLenum type,
                     const void* data) {
    unsigned texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, layout, type, data);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

} // namespace

bool CPassTables::Make(const CGlFunctions& gl) {
    // Free first, so calling Make again releases the previous textures instead of leaking them.
    Free(gl);
    // x divided by na / 255 in single precision and truncated, for every sum x up to 255 and alpha na (a larger sum
    // gives 255, as na / 255 is at most 1): the layer sets' colours, exactly as the software renderer divides them.
    std::vector<std::uint8_t> divide(256 * 256);
    // Row na = 0 stays zero. For example, na = 128 and x = 64 give 64 / (128 / 255), about 127.5,
    // which truncates to 127; x = 200 gives about 398, which becomes 255.
    for (int na = 1; na < 256; ++na) {
        const float alpha = float(na) / 255.0f;
        for (int x = 0; x < 256; ++x) {
            const float value = float(x) / alpha;
            divide[std::size_t(na) * 256 + std::size_t(x)] =
                value >= 255.0f ? std::uint8_t(255) : static_cast<std::uint8_t>(static_cast<int>(value));
        }
    }
    // i / 255 in single precision, the weights of the floating-point steps.
    std::vector<float> quotient(256);
    for (int i = 0; i < 256; ++i)
        quotient[std::size_t(i)] = float(i) / 255.0f;
    // Each table is created while its own unit is active, so it stays bound there; unit 0 is made
    // active again afterwards.
    gl.ActiveTexture(GL_TEXTURE0 + kUnitDivide);
    m_divide = MakeTexture(gl, GL_R8, 256, 256, GL_RED, GL_UNSIGNED_BYTE, divide.data());
    gl.ActiveTexture(GL_TEXTURE0 + kUnitQuotient);
    m_quotient = MakeTexture(gl, GL_R32F, 256, 1, GL_RED, GL_FLOAT, quotient.data());
    gl.ActiveTexture(GL_TEXTURE0 + kUnitRule);
    // Allocated with no data; clearing m_ruleFilled makes the next SetRule upload it.
    m_rule = MakeTexture(gl, GL_R8, 256, 1, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    gl.ActiveTexture(GL_TEXTURE0);
    m_ruleFilled = false;
    // GetError reports any error pending since the last query, so earlier GL calls can also make
    // this true.
    return gl.GetError() != GL_NO_ERROR;
}

void CPassTables::Free(const CGlFunctions& gl) {
    for (unsigned* texture : {&m_divide, &m_quotient, &m_rule})
        if (*texture)
            gl.DeleteTextures(1, texture);
    // Zeroed names make a second Free do nothing.
    m_divide = m_quotient = m_rule = 0;
    m_ruleFilled = false;
}

void CPassTables::SetRule(const CGlFunctions& gl, int step, int vague) {
    // Only step and vague key the cache; after Make or Free, m_ruleFilled is false and forces a
    // fresh upload.
    if (m_ruleFilled && step == m_ruleStep && vague == m_ruleVague)
        return;
    std::uint8_t table[256];
    for (int m = 0; m < 256; ++m)
        table[m] = RuleMaskValue(m, step, vague);
    // TexSubImage2D writes to the texture bound on the active unit, so m_rule is bound there
    // first.
    gl.ActiveTexture(GL_TEXTURE0 + kUnitRule);
    gl.BindTexture(GL_TEXTURE_2D, m_rule);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RED, GL_UNSIGNED_BYTE, table);
    m_ruleStep = step;
    m_ruleVague = vague;
    m_ruleFilled = true;
}

void CPassTables::Bind(const CGlFunctions& gl, unsigned sampler) const {
    const std::pair<int, unsigned> tables[] = {
        {kUnitDivide, m_divide}, {kUnitQuotient, m_quotient}, {kUnitRule, m_rule}};
    for (const auto& [unit, texture] : tables) {
        gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gl.BindTexture(GL_TEXTURE_2D, texture);
        // While bound, the sampler object's parameters override each texture's own.
        gl.BindSampler(unsigned(unit), sampler);
    }
}

} // namespace velmora
